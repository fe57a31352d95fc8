// A program that imports a DLL of its own beside the system's.
extern "C" __declspec(dllimport) int PlantedAnswer();

int main() {
  return PlantedAnswer() == 42 ? 0 : 1;
}
