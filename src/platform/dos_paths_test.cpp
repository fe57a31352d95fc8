#include "platform/dos_paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <memory>
#include <vector>

#include "testing/memory_file_system.h"

namespace talvek {
namespace {

TEST(DosPathsTest, EachDirectoryIsTheOneTheMatcherFinds) {
  // A disk whose directories are named in their own case.
  const std::map<std::string, std::string> entries = {
      {"/|SRV", "/srv"}, {"/srv/|ALLFIX", "/srv/AllFix"}, {"|DATA", "data"}};
  std::vector<std::string> asked;
  const DirectoryMatcher match = [&](const std::string& dir, const std::string& name) {
    asked.push_back(dir + "|" + name);
    const auto it = entries.find(dir + "|" + name);
    return it == entries.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  EXPECT_EQ(ResolveDirectories("/SRV/ALLFIX/", match), "/srv/AllFix/");
  EXPECT_EQ(ResolveDirectories("DATA/./../", match), "data/./../");
  EXPECT_EQ(ResolveDirectories("/SRV//ALLFIX/", match), "/srv/AllFix/");  // empty parts skipped
  asked.clear();
  EXPECT_EQ(ResolveDirectories("/SRV/NONE/ALLFIX/", match), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::string>{"/|SRV", "/srv/|NONE"}));  // stops at the first miss
}

// The wrapper on an in-memory host whose directory "/srv/AllFix" the matcher knows.
class DosPathFileSystemTest : public ::testing::Test {
 protected:
  DosPathFileSystemTest() {
    auto host = std::make_unique<MemoryFileSystem>();
    host_ = host.get();
    host_->files["/srv/AllFix/fareas.fix"] = "areas";
    host_->directories.insert("/srv/AllFix");
    fs_ = MakeDosPathFileSystem(std::move(host), Match);
  }

  static std::optional<std::string> Match(const std::string& dir, const std::string& name) {
    const auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    for (const std::string known : {"/srv", "/srv/AllFix"}) {
      if (lower(known) == lower(dir + name)) return known;
    }
    return std::nullopt;
  }

  MemoryFileSystem* host_;
  std::unique_ptr<FileSystem> fs_;
};

TEST_F(DosPathFileSystemTest, DataFilesInAnyDirectoryCaseWithBackslashes) {
  for (const char* path :
       {"\\srv\\ALLFIX\\FAREAS.FIX", "/srv/allfix/Fareas.fix", "\\srv/AllFix\\fareas.fix"}) {
    EXPECT_TRUE(fs_->IsFile(path)) << path;
    int error = 0;
    EXPECT_NE(fs_->OpenRead(path, error), nullptr) << path;
    FileId id;
    EXPECT_TRUE(fs_->Identify(path, id)) << path;
  }
  EXPECT_FALSE(fs_->IsFile("\\srv\\NONE\\FAREAS.FIX"));
  EXPECT_FALSE(fs_->IsFile("\\srv\\ALLFIX\\"));
  int error = 0;
  EXPECT_EQ(fs_->OpenRead("\\srv\\NONE\\FAREAS.FIX", error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

// Directories and reports are taken as given, but for the separators.
TEST_F(DosPathFileSystemTest, ReportsAndDirectoriesAsGiven) {
  EXPECT_TRUE(fs_->IsDirectory("\\srv\\AllFix"));
  EXPECT_FALSE(fs_->IsDirectory("\\srv\\ALLFIX"));
  int error = 0;
  auto file = fs_->OpenAppend("\\srv\\AllFix\\TALVEK.REP", error);
  ASSERT_NE(file, nullptr);
  file->Write("appended");
  file = fs_->Replace("\\srv\\AllFix\\NEW.REP", error);
  ASSERT_NE(file, nullptr);
  file->Write("replaced");
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(host_->files["/srv/AllFix/TALVEK.REP"], "appended");
  EXPECT_EQ(host_->files["/srv/AllFix/NEW.REP"], "replaced");
  EXPECT_EQ(fs_->CurrentDirectory(), host_->CurrentDirectory());
  EXPECT_EQ(fs_->ErrorText(ENOENT), host_->ErrorText(ENOENT));
}

}  // namespace
}  // namespace talvek
