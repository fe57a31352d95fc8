// A DLL that no Windows provides, for the check of the program's imports to find.
extern "C" __declspec(dllexport) int PlantedAnswer() {
  return 42;
}
