// Symbolic links in a shared directory: one that another user may have planted there is never
// written through, whether or not the kernel's own rule for such links is on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/side_files.h"
#include "fixtures.h"

namespace talvek {
namespace {

constexpr uid_t kNobody = 65534;

bool IsLinkTo(const std::string& link, const std::string& target) {
  std::error_code error;
  return std::filesystem::is_symlink(link, error) &&
         std::filesystem::read_symlink(link, error).string() == target;
}

// A link made by another user: as that user, or, in a directory they may not write, made by
// root and given to them.
void LinkAs(uid_t user, const std::string& target, const std::string& link, bool given = false) {
  if (given) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), user, user), 0);
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool made =
        ::setgid(user) == 0 && ::setuid(user) == 0 && ::symlink(target.c_str(), link.c_str()) == 0;
    ::_exit(made ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cannot link " << link;
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  ASSERT_EQ(st.st_uid, user);
}

class PlantedLinkTest : public ReportFileTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "needs root, to make links as another user (CI runs as root)";
    }
    ReportFileTest::SetUp();
    ::mkdir(Shared().c_str(), 0);
    ::chmod(Shared().c_str(), 01777);  // as /tmp
    ::mkdir(OthersShared().c_str(), 0);
    ::chown(OthersShared().c_str(), kNobody, kNobody);
    ::chmod(OthersShared().c_str(), 01777);
    // World-writable but not sticky, and sticky but not world-writable.
    ::mkdir(Ordinary().c_str(), 0);
    ::chmod(Ordinary().c_str(), 0777);
    ::mkdir(StickyOnly().c_str(), 0);
    ::chmod(StickyOnly().c_str(), 01755);
    ::mkdir(Private().c_str(), 0700);
    ::chmod(out_.path().c_str(), 0755);  // for the other user to reach the shared directory
    out_.Write("private/only-root", kSecret);
    ::chmod(out_.File("private/only-root").c_str(), 0600);
  }

  std::string Shared() const { return out_.File("shared"); }
  std::string Ordinary() const { return out_.File("ordinary"); }
  std::string OthersShared() const { return out_.File("others-shared"); }
  std::string StickyOnly() const { return out_.File("sticky-only"); }
  std::string Private() const { return out_.File("private"); }
  std::string Secret() const { return ReadFileBytes(out_.File("private/only-root")); }

  static constexpr const char* kSecret = "root:only\n";
};

// The ways a report reaches a file through a link: replaced, appended to, and the file the link
// names created by appending.
struct Way {
  const char* what;
  std::vector<std::string> options;
  const char* target;  // in private/
};
const Way kWays[] = {
    {"replaced", {"-O"}, "only-root"},
    {"appended", {}, "only-root"},
    {"created", {}, "new.rep"},
};

TEST_F(PlantedLinkTest, AnotherUsersLinkInASharedDirectoryIsNeverWrittenThrough) {
  // The link as the report, and a link to a directory on the way to it.
  const struct {
    const char* link;
    const char* report;  // below shared/
    bool to_directory;
  } links[] = {{"report.rep", "report.rep", false}, {"reports", "reports/", true}};
  for (const Way& way : kWays) {
    for (const auto& l : links) {
      SCOPED_TRACE(std::string(way.what) + " " + l.report);
      const std::string link = Shared() + "/" + l.link;
      const std::string target = l.to_directory ? Private() : Private() + "/" + way.target;
      LinkAs(kNobody, target, link);
      const std::string report = l.to_directory ? link + "/" + way.target : link;
      std::vector<std::string> args = {P(), "-" + report};
      args.insert(args.end(), way.options.begin(), way.options.end());
      const RunResult r = RunTalvek(args);
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_EQ(r.out, "");
      const size_t at = r.err.find("Can't");
      ASSERT_NE(at, std::string::npos) << r.err;
      EXPECT_EQ(r.err.substr(at),
                "Can't create output file. Error=13\ntalvek: " + report + ": Permission denied\n");
      EXPECT_EQ(Secret(), kSecret);
      EXPECT_EQ(Entries(Private()), std::set<std::string>{"only-root"});
      EXPECT_EQ(Entries(Shared()), std::set<std::string>{l.link});
      EXPECT_TRUE(IsLinkTo(link, target));
      std::filesystem::remove(link);
    }
  }
}

TEST_F(PlantedLinkTest, LinksOfTheUserOrTheDirectorysOwnerAndLinksElsewhereAreFollowed) {
  const std::string report = ReferenceReport({P()});
  const struct {
    const char* where;
    std::string dir;
    uid_t owner;
    bool given;
  } links[] = {
      {"the user's, who owns the shared directory", Shared(), 0, false},
      {"the user's, in a shared directory of another", OthersShared(), 0, false},
      {"another user's, who owns the shared directory", OthersShared(), kNobody, false},
      {"another user's, in a directory that is not sticky", Ordinary(), kNobody, false},
      {"another user's, in one that nobody else may write", StickyOnly(), kNobody, true},
  };
  for (const Way& way : kWays) {
    for (const auto& l : links) {
      SCOPED_TRACE(std::string(way.what) + " through " + l.where);
      const std::string target = Private() + "/" + way.target;
      const std::string link = l.dir + "/report.rep";
      const std::string before = std::filesystem::exists(target) ? ReadFileBytes(target) : "";
      LinkAs(l.owner, target, link, l.given);
      std::vector<std::string> args = {P(), "-" + link};
      args.insert(args.end(), way.options.begin(), way.options.end());
      const RunResult r = RunTalvek(args);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(ReadFileBytes(target), way.options.empty() ? before + report : report);
      EXPECT_TRUE(IsLinkTo(link, target));
      EXPECT_EQ(Entries(l.dir), std::set<std::string>{"report.rep"});
      std::filesystem::remove(link);
      std::filesystem::remove(out_.File("private/new.rep"));
      out_.Write("private/only-root", kSecret);
    }
  }
}

TEST_F(PlantedLinkTest, TalvekMkdataNeitherWritesThroughNorRemovesAnotherUsersLink) {
  const std::string link = Shared() + "/FAREAS.FIX";
  const std::string target = Private() + "/only-root";
  LinkAs(kNobody, target, link);
  const RunResult r = RunProgram(TALVEK_MKDATA, {Shared(), "--force"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "talvek-mkdata: " + link +
                       ": Permission denied (a link of another user in a shared directory)\n");
  EXPECT_EQ(Secret(), kSecret);
  EXPECT_EQ(Entries(Shared()), std::set<std::string>{"FAREAS.FIX"});
  EXPECT_TRUE(IsLinkTo(link, target));
  // The directory's owner's link, and another user's elsewhere, make way for the new files
  // as before; the file they name stays.
  std::filesystem::remove(link);
  for (const auto& [dir, owner] : {std::pair{Shared(), uid_t{0}}, std::pair{Ordinary(), kNobody}}) {
    LinkAs(owner, target, dir + "/FAREAS.FIX");
    EXPECT_EQ(RunProgram(TALVEK_MKDATA, {dir, "--force"}).exit_code, 0) << dir;
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "/FAREAS.FIX")) << dir;
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"}));
    EXPECT_EQ(Secret(), kSecret);
  }
}

// What a killed run leaves beside a report is mended by the next; but in a shared directory
// anyone may put a file of such a name there, to have a report cut back or a file removed.
TEST_F(PlantedLinkTest, AJournalOrANewFileThatAnotherUserPutBesideTheReportIsLeftAlone) {
  const std::string report = Shared() + "/weekly.rep";
  out_.Write("shared/weekly.rep", "a report of many lines\r\n");
  const std::string journal = JournalName("weekly.rep");
  const std::string temporary = TemporaryName("weekly.rep", "Abc123");
  out_.Write("shared/" + journal, JournalText(0));  // would cut the report to nothing
  out_.Write("shared/" + temporary, "");
  for (const std::string& name : {journal, temporary}) {
    ASSERT_EQ(::chown((Shared() + "/" + name).c_str(), kNobody, kNobody), 0);
  }
  const RunResult r = RunTalvek({P(), "-" + report});
  EXPECT_EQ(r.exit_code, 0);
  const size_t at = r.err.find("talvek: ");
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.substr(at), "talvek: " + Shared() + "/" + journal +
                                  ": left alone: it does not fit " + report + "\n");
  EXPECT_EQ(ReadFileBytes(report), "a report of many lines\r\n" + ReferenceReport({P()}));
  EXPECT_EQ(Entries(Shared()), (std::set<std::string>{"weekly.rep", journal, temporary}));
}

}  // namespace
}  // namespace talvek
