#include "driver/report_output.h"

#include <gtest/gtest.h>

#include <map>
#include <new>

#include "base/program_exit.h"
#include "base/target_traits.h"
#include "testing/exit_code.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

namespace talvek {
namespace {

class ReportOutputTest : public ::testing::Test {
 protected:
  // The Linux console, whatever the build's target; tests of other targets switch.
  const ScopedTraits linux_traits_{*FindTarget("Linux")};
  int Write(const std::string& name, bool overwrite, const std::string& document) {
    return ExitCodeOf(
        [&] { WriteReportOutput(fs_, console_, name, overwrite, "/data/", document); });
  }

  MemoryFileSystem fs_;
  StringConsole console_;
};

TEST_F(ReportOutputTest, AppendsCreatesAndReplaces) {
  EXPECT_EQ(Write("/r/new.txt", false, "one\r\n"), -1);
  EXPECT_EQ(Write("/r/new.txt", false, "two\r\n"), -1);
  EXPECT_EQ(fs_.files["/r/new.txt"], "one\r\ntwo\r\n");
  EXPECT_EQ(Write("/r/new.txt", true, "three\r\n"), -1);
  EXPECT_EQ(fs_.files["/r/new.txt"], "three\r\n");
  EXPECT_EQ(console_.text(), "");
}

TEST_F(ReportOutputTest, ConInAnyCaseAndALoneDashAreTheConsole) {
  for (const char* name : {"Con", "CON", "con", "-"}) {
    console_.Clear();
    EXPECT_EQ(Write(name, true, "doc\r\n"), -1);
    EXPECT_EQ(console_.out(), "doc\r\n");
    EXPECT_EQ(console_.err(), "");
  }
  EXPECT_TRUE(fs_.files.empty());
  for (const char* name : {"contest.rep", "Cons", "co"}) {
    EXPECT_EQ(Write(name, true, "doc\r\n"), -1);
    EXPECT_EQ(fs_.File(name), "doc\r\n") << name;
  }
  EXPECT_EQ(fs_.files.size(), 3u);
  EXPECT_EQ(console_.out(), "doc\r\n");
  // Where options need no prefix, "-" reaches here only from "/-", a file of that name.
  const ScopedTraits dos(*FindTarget("DOS"));
  EXPECT_EQ(Write("-", true, "dos\r\n"), -1);
  EXPECT_EQ(fs_.File("-"), "dos\r\n");
}

TEST_F(ReportOutputTest, AFailedWriteToTheConsole) {
  console_.FailNextOutput(32);
  EXPECT_EQ(Write("Con", false, "doc\r\n"), kExitIoError);
  EXPECT_EQ(console_.err(),
            "Can't write output file. Error=32\ntalvek: standard output: Broken pipe\n");
  EXPECT_EQ(console_.out(), "");
  const ScopedTraits dos(*FindTarget("DOS"));
  console_.Clear();
  console_.FailNextOutput(32);
  EXPECT_EQ(Write("Con", false, "doc\r\n"), kExitIoError);
  EXPECT_EQ(console_.out(), "Can't write output file. Error=32\r\n");
}

TEST_F(ReportOutputTest, AFailedWriteLeavesTheOldContent) {
  for (const bool overwrite : {false, true}) {
    console_.Clear();
    fs_.files["/r/old.txt"] = "old report\r\n";
    fs_.write_limit = 20;  // the disk fills half-way through
    EXPECT_EQ(Write("/r/old.txt", overwrite, std::string(100, 'n')), kExitIoError);
    EXPECT_EQ(console_.err(),
              "Can't write output file. Error=28\ntalvek: /r/old.txt: No space left on device\n");
    EXPECT_EQ(fs_.files["/r/old.txt"], "old report\r\n") << overwrite;
  }
  // A replacement that fails leaves no file where there was none.
  EXPECT_EQ(Write("/r/new.txt", true, std::string(100, 'n')), kExitIoError);
  EXPECT_EQ(fs_.files.count("/r/new.txt"), 0u);
}

TEST_F(ReportOutputTest, FailuresLeaveAnExistingFileAsItWas) {
  // A failed close is undone, and a replacement that cannot be closed never takes the former
  // file's place; a file that cannot be measured is not touched; one that cannot be opened is
  // never replaced.
  const struct {
    const char* what;
    int MemoryFileSystem::*fault;
    int error;
    const char* message;
    const char* reason;
    bool appending_only;  // a replacement is not measured
  } cases[] = {
      {"close", &MemoryFileSystem::close_error, 5, "Can't write output file. Error=5",
       "Input/output error", false},
      {"size", &MemoryFileSystem::size_error, 5, "Can't write output file. Error=5",
       "Input/output error", true},
      {"open", &MemoryFileSystem::open_report_error, 13, "Can't create output file. Error=13",
       "Permission denied", false},
  };
  for (const char* target : {"DOS", "Linux"}) {
    const ScopedTraits traits(*FindTarget(target));
    for (const auto& c : cases) {
      for (const bool overwrite : {false, true}) {
        if (overwrite && c.appending_only) continue;
        MemoryFileSystem fs;
        StringConsole console;
        fs.files["/r/old.txt"] = "old\r\n";
        fs.*c.fault = c.error;
        const int code = ExitCodeOf(
            [&] { WriteReportOutput(fs, console, "/r/old.txt", overwrite, "/data/", "new\r\n"); });
        EXPECT_EQ(code, kExitIoError) << c.what << overwrite;
        // The DOS programs write the line alone on standard output.
        if (Traits().target == Target::kDos) {
          EXPECT_EQ(console.out(), c.message + std::string("\r\n")) << c.what << overwrite;
        } else {
          EXPECT_EQ(console.err(),
                    c.message + std::string("\ntalvek: /r/old.txt: ") + c.reason + "\n")
              << c.what << overwrite;
        }
        EXPECT_EQ(fs.files["/r/old.txt"], "old\r\n") << c.what << overwrite;
      }
    }
  }
}

TEST_F(ReportOutputTest, NeverLandsOnADataFile) {
  const std::map<std::string, std::string> data = {{"/data/FAREAS.FIX", "areas"},
                                                   {"/data/STATFILE.FIX", "history"},
                                                   {"/data/statfile.idx", "index"}};
  // The same files under other names, and names that a later run's lookup would take for
  // them even though no such file exists yet.
  const struct {
    const char* name;
    bool fold_case;
    const char* current_directory;
    const char* data_file;  // that it is, as the run opens it
  } refused[] = {
      {"/data/FAREAS.FIX", false, "/work", "/data/FAREAS.FIX"},
      {"STATFILE.FIX", false, "/data", "/data/STATFILE.FIX"},
      {"/data/fareas.fix", true, "/work", "/data/FAREAS.FIX"},
      {"statfile.IDX", true, "/data", "/data/statfile.idx"},
      {"/data/Fareas.Fix", false, "/work", "/data/FAREAS.FIX"},
      {"/data/STATFILE.IDX", false, "/work", "/data/statfile.idx"},
      {"/data//statfile.fix", false, "/work", "/data/STATFILE.FIX"},
      {"Statfile.Fix", false, "/data", "/data/STATFILE.FIX"},
  };
  for (const auto& c : refused) {
    for (const bool overwrite : {false, true}) {
      MemoryFileSystem fs;
      StringConsole console;
      fs.fold_case = c.fold_case;
      fs.current_directory = c.current_directory;
      for (const auto& [path, bytes] : data) fs.File(path) = bytes;
      const auto before = fs.files;
      const int code = ExitCodeOf(
          [&] { WriteReportOutput(fs, console, c.name, overwrite, "/data/", "report\r\n"); });
      EXPECT_EQ(code, kExitIoError) << c.name;
      EXPECT_EQ(console.err(), std::string("Output file is a data file: ") + c.name +
                                   "\ntalvek: " + c.name + ": the data file " + c.data_file + "\n");
      EXPECT_EQ(fs.files, before) << c.name;
    }
  }
  // Names like theirs elsewhere, and other names beside them, are reports like any other.
  for (const char* name :
       {"/other/FAREAS.FIX", "/data/FAREAS.REP", "/data/STATFILE", "fareas.fix"}) {
    for (const auto& [path, bytes] : data) fs_.files[path] = bytes;
    EXPECT_EQ(Write(name, true, "report\r\n"), -1) << name;
    EXPECT_EQ(fs_.File(name), "report\r\n") << name;
  }
}

TEST_F(ReportOutputTest, DosTargetsCutAnEofMarkBeforeAppending) {
  // The first mark within the last 128 bytes and all behind it go; one further back stays.
  const std::string tail = std::string(200, 'a') + "end\r\n";
  const struct {
    std::string old, kept;
  } cases[] = {
      {tail + "\x1A" + std::string(5, 'z'), tail},
      {"old\r\n\x1A\x1A", "old\r\n"},
      {"old\r\n\x1A", "old\r\n"},
      {"\x1A" + std::string(200, 'a'), "\x1A" + std::string(200, 'a')},
  };
  for (const auto& c : cases) {
    for (const char* target : {"DOS", "Linux"}) {
      const ScopedTraits traits(*FindTarget(target));
      fs_.files["/r/dos.txt"] = c.old;
      EXPECT_EQ(Write("/r/dos.txt", false, "new\r\n"), -1);
      EXPECT_EQ(fs_.files["/r/dos.txt"], (Traits().cut_eof_mark ? c.kept : c.old) + "new\r\n")
          << target << " " << c.old.size();
    }
  }
}

TEST_F(ReportOutputTest, AFailedAppendPutsTheCutMarkBack) {
  const ScopedTraits dos(*FindTarget("DOS"));
  const std::string old = "old\r\n\x1A\x1A";
  // The disk fills up while the document is written; the close fails after it was written.
  fs_.files["/r/dos.txt"] = old;
  fs_.write_limit = static_cast<int64_t>(old.size());
  EXPECT_EQ(Write("/r/dos.txt", false, std::string(100, 'n')), kExitIoError);
  EXPECT_EQ(fs_.files["/r/dos.txt"], old);
  fs_.write_limit = -1;
  fs_.close_error = 5;
  EXPECT_EQ(Write("/r/dos.txt", false, std::string(100, 'n')), kExitIoError);
  EXPECT_EQ(fs_.files["/r/dos.txt"], old);
}

TEST_F(ReportOutputTest, ADocumentInPiecesLandsWholeOrNotAtAll) {
  // Writes the pieces, and throws where the composing runs out of memory at the fails-th.
  const auto compose = [](size_t fails) {
    return [fails](DocumentSink& sink) {
      const char* const pieces[] = {"one\r\n", "two\r\n", "three\r\n"};
      for (size_t i = 0; i < 3; ++i) {
        if (i == fails) throw std::bad_alloc();
        sink.Write(pieces[i]);
      }
    };
  };
  const auto write = [&](bool overwrite, size_t fails) {
    return ExitCodeOf([&] {
      WriteReportOutput(fs_, console_, "/r/old.txt", overwrite, "/data/", compose(fails));
    });
  };
  for (const bool overwrite : {false, true}) {
    fs_.files["/r/old.txt"] = "old\r\n";
    EXPECT_EQ(write(overwrite, 3), -1);
    EXPECT_EQ(fs_.files["/r/old.txt"],
              std::string(overwrite ? "" : "old\r\n") + "one\r\ntwo\r\nthree\r\n");
    // The disk fills up in the last piece.
    fs_.files["/r/old.txt"] = "old\r\n";
    fs_.write_limit = 14;
    EXPECT_EQ(write(overwrite, 3), kExitIoError) << overwrite;
    EXPECT_EQ(fs_.files["/r/old.txt"], "old\r\n") << overwrite;
    fs_.write_limit = -1;
    // The composing fails after the first piece was written.
    EXPECT_THROW(write(overwrite, 1), std::bad_alloc);
    EXPECT_EQ(fs_.files["/r/old.txt"], "old\r\n") << overwrite;
  }
  // The console gets the document once it is whole.
  console_.Clear();
  EXPECT_THROW(WriteReportOutput(fs_, console_, "-", true, "/data/", compose(2)), std::bad_alloc);
  EXPECT_EQ(console_.out(), "");
  EXPECT_EQ(ExitCodeOf([&] { WriteReportOutput(fs_, console_, "-", true, "/data/", compose(3)); }),
            -1);
  EXPECT_EQ(console_.out(), "one\r\ntwo\r\nthree\r\n");
}

}  // namespace
}  // namespace talvek
