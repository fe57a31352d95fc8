// Where the report lands: never on a data file, replaced only when complete, appended to by
// several runs at once, and under paths longer than the DOS-era strings.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "allfix_writer.h"
#include "fixtures.h"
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
  return r.err;
}

// Data files, and links to them from another directory.
struct LinkedData {
  LinkedData() {
    WriteOctoberData(data.path());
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

TEST_F(ReportFileTest, AReplacementThatFailsLeavesTheFormerReport) {
  const std::string report = out_.File("talvek.rep");
  const std::string old = "An old report of many lines.\r\n" + std::string(400, '=') + "\r\n";
  out_.Write("talvek.rep", old);
  ::chmod(report.c_str(), 0604);
  const Snapshot before = Take(out_.path());
  ChildOptions options;
  options.file_size_limit = 300;  // the new document is longer
  const RunResult r = RunTalvek({P(), "/O", "-" + report}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(Messages(r).find("Can't write output file. Error=27"), std::string::npos);
  EXPECT_TRUE(Take(out_.path()) == before);  // nothing else is left beside it either
  EXPECT_EQ(ReadFileBytes(report), old);
  // With room enough it is replaced, its permission bits kept.
  EXPECT_EQ(RunTalvek({P(), "/O", "-" + report}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(report), ReferenceReport({P()}));
  struct stat st;
  ASSERT_EQ(::stat(report.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(Names(Take(out_.path())), std::vector<std::string>{"talvek.rep"});
}

TEST_F(ReportFileTest, ASymbolicLinkIsReplacedThroughTheLink) {
  ::mkdir(out_.File("reports").c_str(), 0755);
  out_.Write("reports/monthly.rep", "last month\r\n");
  ::chmod(out_.File("reports/monthly.rep").c_str(), 0640);
  ASSERT_EQ(::symlink("reports/monthly.rep", out_.File("current.rep").c_str()), 0);
  EXPECT_EQ(RunTalvek({P(), "/O", "-" + out_.File("current.rep")}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(out_.File("reports/monthly.rep")), ReferenceReport({P()}));
  struct stat st;
  ASSERT_EQ(::lstat(out_.File("current.rep").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(out_.File("reports/monthly.rep").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(Take(out_.path())), (std::vector<std::string>{"current.rep", "reports"}));
  EXPECT_EQ(Names(Take(out_.File("reports"))), std::vector<std::string>{"monthly.rep"});
}

// A directory path of exactly length bytes below base.
std::string DeepDirectory(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() < length) {
    const size_t part = std::min<size_t>(100, length - path.size() - 1);
    path += "/" + std::string(part, 'd');
    ::mkdir(path.c_str(), 0755);
  }
  return path;
}

TEST_F(ReportFileTest, PathsLongerThanTheDosStrings) {
  const std::string data = DeepDirectory(data_.path(), 310);
  WriteOctoberData(data);
  const std::string report = DeepDirectory(out_.path(), 300) + "/" + std::string(9, 'r');
  ASSERT_EQ(data.size(), 310u);
  ASSERT_EQ(report.size(), 310u);
  for (const bool overwrite : {false, true}) {
    std::vector<std::string> args = {"-P" + data, "-" + report};
    if (overwrite) args.push_back("/O");
    const RunResult r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 0) << Messages(r);
    EXPECT_EQ(ReadFileBytes(report), ReferenceReport({P()}));
    ::unlink(report.c_str());
  }
  // Too long for the system: its own error, and nothing written under a shorter name.
  const RunResult data_too_long = RunTalvek({"-P" + data_.File(std::string(300, 'x'))});
  EXPECT_EQ(data_too_long.exit_code, 4);
  EXPECT_NE(data_too_long.err.find("File fares.fix not found.\ntalvek: " + data_.path()),
            std::string::npos);
  EXPECT_NE(data_too_long.err.find("/fareas.fix: File name too long\n"), std::string::npos)
      << data_too_long.err;
  const std::string too_long = out_.File(std::string(300, 'x'));
  for (const bool overwrite : {false, true}) {
    std::vector<std::string> args = {P(), "-" + too_long};
    if (overwrite) args.push_back("/O");
    const RunResult r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(Messages(r).find("Can't create output file. Error=36"), std::string::npos);
  }
  EXPECT_EQ(Names(Take(out_.path())), std::vector<std::string>{std::string(100, 'd')});
}

TEST_F(ReportFileTest, RunsAppendingAtOnceEachLandWholeOrNotAtAll) {
  // One history read by every run; those that fail write a large report under a file-size
  // limit that the small reports of the others never reach.
  allfix_writer::GeneratorOptions generated;
  generated.seed = 7;
  generated.systems = 30000;
  generated.entries = 60000;
  generated.random_shape = true;  // every system sends or receives
  std::string error;
  ASSERT_TRUE(allfix_writer::GenerateDataDirectory(data_.path(), generated, error)) << error;
  const std::vector<std::string> succeeding = {"/D01-01-80,31-12-80", "/D01-01-81,31-12-81",
                                               "/D01-01-82,31-12-82", "/D01-01-83,31-12-83",
                                               "/D01-01-84,31-12-84"};
  std::vector<std::string> expected;
  for (const std::string& interval : succeeding) {
    expected.push_back(ReferenceReport({P(), interval}));
  }
  const size_t failing_size = ReferenceReport({P(), "/DALL"}).size();
  const std::string old = "An old report.\r\n";
  const rlim_t limit = 1 << 20;
  ASSERT_LT(old.size() + 5 * expected[0].size(), limit);
  ASSERT_GT(failing_size, 2 * limit);

  const std::string report = out_.File("talvek.rep");
  for (int round = 0; round < 4; ++round) {
    out_.Write("talvek.rep", old);
    // In the first round another program holds the report while the runs start: none of
    // them may touch it before it is free, and then they take turns.
    const int held = round == 0 ? ::open(report.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (held >= 0) {
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
    std::vector<std::thread> runs;
    std::vector<int> codes(8, -1);
    for (size_t i = 0; i < codes.size(); ++i) {
      runs.emplace_back([&, i] {
        ChildOptions options;
        const bool fails = i % 3 == 1;  // runs 1, 4 and 7
        if (fails) options.file_size_limit = limit;
        const std::string interval = fails ? "/DALL" : succeeding[i - (i + 1) / 3];
        codes[i] = RunTalvek({P(), interval, "-" + report}, options).exit_code;
      });
    }
    if (held >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(ReadFileBytes(report) == old) << "written while another program held it";
      ::close(held);
    }
    for (std::thread& run : runs) run.join();
    for (size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(codes[i], i % 3 == 1 ? 2 : 0) << "round " << round << ", run " << i;
    }
    // The old content, then each succeeding run's document once, in any order.
    EXPECT_EQ(WholeDocumentsAfter(ReadFileBytes(report), old, expected), "5 documents")
        << "round " << round;
  }
}

}  // namespace
}  // namespace talvek
