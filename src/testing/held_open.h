// A file that another program holds open on Win32, for the tests of what that does.
#ifndef TALVEK_TESTING_HELD_OPEN_H_
#define TALVEK_TESTING_HELD_OPEN_H_

#include <windows.h>

#include <string>

namespace talvek {

// The file held open for as long as the object lives; sharing only what it is told to, by
// default nothing, as a program that works on the file does.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path, DWORD sharing = 0)
      : handle_(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (held()) ::CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

}  // namespace talvek

#endif  // TALVEK_TESTING_HELD_OPEN_H_
