// The fixture of the tests of a platform's file system: the host disk and a temporary directory
// on it.
#ifndef TALVEK_TESTING_HOST_DISK_TEST_H_
#define TALVEK_TESTING_HOST_DISK_TEST_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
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

  // The names in the temporary directory.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  static std::string PacketCandidate(unsigned n) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x.pkt", n);
    return name;
  }

  // What every platform's publication does: a new file under the first name that no entry
  // has in any letter case, the others left as they were.
  void ExpectPublicationTakesTheFirstFreeName() {
    dir_.Write("00000000.PKT", "old");
    dir_.Write("00000001.pkt", "older");
    std::string name;
    const std::string bytes("packet\0bytes", 12);
    ASSERT_EQ(fs_->PublishNew(dir_.path(), bytes, PacketCandidate, name), 0);
    EXPECT_EQ(name, "00000002.pkt");
    EXPECT_EQ(dir_.Read("00000002.pkt"), bytes);
    EXPECT_EQ(dir_.Read("00000000.PKT"), "old");
    EXPECT_EQ(dir_.Read("00000001.pkt"), "older");
    EXPECT_EQ(Entries(), (std::set<std::string>{"00000000.PKT", "00000001.pkt", "00000002.pkt"}));
  }

  // When every name is taken, the platform's error and no file; no directory, no file.
  void ExpectFailedPublicationLeavesNoFile(int exists_error) {
    std::string name;
    dir_.Write("taken.pkt", "old");
    EXPECT_EQ(fs_->PublishNew(
                  dir_.path(), "new", [](unsigned) { return "TAKEN.PKT"; }, name),
              exists_error);
    EXPECT_EQ(Entries(), std::set<std::string>{"taken.pkt"});
    EXPECT_EQ(dir_.Read("taken.pkt"), "old");
    EXPECT_NE(fs_->PublishNew(dir_.File("none"), "new", PacketCandidate, name), 0);
    EXPECT_EQ(Entries(), std::set<std::string>{"taken.pkt"});
  }

  TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = MakeHostFileSystem();
};

}  // namespace talvek

#endif  // TALVEK_TESTING_HOST_DISK_TEST_H_
