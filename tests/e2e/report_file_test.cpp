// Where the report lands: never on a data file, replaced only when complete, appended to by
// several runs at once, and under paths longer than the DOS-era strings.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "allfix_writer.h"
#include "run_talvek.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

// What a directory holds, down to the inode and the times of each entry.
struct Entry {
  std::string bytes;
  ino_t inode;
  nlink_t links;
  mode_t mode;
  timespec modified;
  timespec changed;
  bool operator==(const Entry& other) const {
    return bytes == other.bytes && inode == other.inode && links == other.links &&
           mode == other.mode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const std::string& dir) {
  Snapshot snapshot;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return snapshot;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::lstat((dir + "/" + name).c_str(), &st) != 0) continue;
    const bool regular = S_ISREG(st.st_mode);
    snapshot[name] = {regular ? ReadFileBytes(dir + "/" + name) : std::string(),
                      st.st_ino,
                      st.st_nlink,
                      st.st_mode,
                      st.st_mtim,
                      st.st_ctim};
  }
  ::closedir(d);
  return snapshot;
}

std::vector<std::string> Names(const Snapshot& snapshot) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : snapshot) names.push_back(name);
  return names;
}

// The program's messages.
const std::string& Messages(const RunResult& r) {
  return r.out;
}

void MakeData(const std::string& dir) {
  std::string error;
  ASSERT_TRUE(allfix_writer::WriteFromScript(
      dir, ReadFileBytes(std::string(TALVEK_E2E_CASES) + "/october.script"), error))
      << error;
}

// Data files, and links to them from another directory.
struct LinkedData {
  LinkedData() {
    MakeData(data.path());
    ::symlink(data.File("FAREAS.FIX").c_str(), out.File("link.rep").c_str());
    ::link(data.File("STATFILE.FIX").c_str(), out.File("hard.rep").c_str());
    // Beside the area list, a file that only its letter case tells from it.
    data.Write("fareas.fix", "not the area list");
  }
  std::string DataDirName() const { return data.path().substr(data.path().rfind('/') + 1); }
  TempDir data;
  TempDir out;
};

TEST(ReportDestinationTest, ADataFileIsNeverTheReport) {
  const struct {
    const char* what;
    std::string (*param)(const LinkedData&);  // the report parameter
    bool in_data;                             // run in the data directory, else in out
  } cases[] = {
      {"another letter case", [](const LinkedData& d) { return "-" + d.data.File("Statfile.Fix"); },
       false},
      {"a relative path", [](const LinkedData&) { return std::string("STATFILE.IDX"); }, true},
      {"a relative path from elsewhere",
       [](const LinkedData& d) { return "../" + d.DataDirName() + "/STATFILE.FIX"; }, false},
      {"an absolute path", [](const LinkedData& d) { return "-" + d.data.File("STATFILE.IDX"); },
       false},
      {"a symbolic link", [](const LinkedData& d) { return "-" + d.out.File("link.rep"); }, false},
      {"a hard link", [](const LinkedData& d) { return "-" + d.out.File("hard.rep"); }, false},
      {"a name that is no file yet",
       [](const LinkedData& d) { return "-" + d.data.File("FAREAS.fix"); }, false},
      {"a file that a later lookup could take for one",
       [](const LinkedData&) { return std::string("fareas.fix"); }, true},
  };
  for (const auto& c : cases) {
    for (const bool overwrite : {false, true}) {
      const LinkedData d;
      const Snapshot data_before = Take(d.data.path());
      const Snapshot out_before = Take(d.out.path());
      ChildOptions options;
      options.cwd = c.in_data ? d.data.path() : d.out.path();
      const std::string param = c.param(d);
      std::vector<std::string> args = {"-P" + d.data.path(), param};
      if (overwrite) args.push_back("/O");
      const RunResult r = RunTalvek(args, options);
      const std::string name = param[0] == '-' ? param.substr(1) : param;
      EXPECT_EQ(r.exit_code, 2) << c.what;
      EXPECT_NE(Messages(r).find("Output file is a data file: " + name), std::string::npos)
          << c.what << "\n"
          << Messages(r);
      EXPECT_EQ(r.out.find('\xFE'), std::string::npos) << c.what;
      const Snapshot data_after = Take(d.data.path());
      EXPECT_EQ(Names(data_after), Names(data_before)) << c.what;
      EXPECT_TRUE(data_after == data_before) << c.what;
      EXPECT_TRUE(Take(d.out.path()) == out_before) << c.what;
    }
  }
}

}  // namespace
}  // namespace talvek
