// A directory of the host disk that lives as long as a test.
#ifndef TALVEK_TESTING_TEMP_DIR_H_
#define TALVEK_TESTING_TEMP_DIR_H_

#include <string>

namespace talvek {

// A directory under the system's temporary directory, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The name in the directory, joined with the host's separator.
  std::string File(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace talvek

#endif  // TALVEK_TESTING_TEMP_DIR_H_
