// The fixture of the tests of a platform's file system: the host disk and a temporary directory
// on it.
#ifndef TALVEK_TESTING_HOST_DISK_TEST_H_
#define TALVEK_TESTING_HOST_DISK_TEST_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/file_system.h"
#include "base/platform.h"
#include "testing/temp_dir.h"

namespace talvek {

class HostDiskTest : public ::testing::Test {
 protected:
  // The first bytes of the file as the platform opens it, or "<error N>".
  std::string ReadAll(const std::string& path) {
    int error = 0;
    auto file = fs_->OpenRead(path, error);
    if (!file) return "<error " + std::to_string(error) + ">";
    char buffer[64];
    size_t got = 0;
    file->ReadAt(0, buffer, sizeof buffer, got);
    return std::string(buffer, got);
  }

  TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = MakeHostFileSystem();
};

}  // namespace talvek

#endif  // TALVEK_TESTING_HOST_DISK_TEST_H_
