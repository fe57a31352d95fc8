#include "base/side_files.h"

#include <gtest/gtest.h>

#include <string>

namespace talvek {
namespace {

TEST(SideFilesTest, NamesBeginWithADotAndBelongToOneReportOnly) {
  const std::string temporary = TemporaryName("weekly.rep", "Abc123");
  EXPECT_EQ(JournalName("weekly.rep"), ".weekly.rep.talvek-journal");
  EXPECT_EQ(temporary, ".weekly.rep.talvek-Abc123");
  EXPECT_TRUE(IsTemporaryOf(temporary, "weekly.rep", false));
  EXPECT_FALSE(IsTemporaryOf(temporary, "WEEKLY.REP", false));
  EXPECT_TRUE(IsTemporaryOf(temporary, "WEEKLY.REP", true));
  // Not the journal, nor a file of another report whose name begins like this one's, nor one
  // that a user named alike.
  for (const std::string& other :
       {JournalName("weekly.rep"), TemporaryName("weekly.rep.talvek-Abc123", "Xyz789"),
        TemporaryName("weekly", "Abc123"), std::string(".weekly.rep.talvek-Abc12"),
        std::string(".weekly.rep.talvek-Abc1234"), std::string(".weekly.rep.talvek-Abc-23"),
        std::string("weekly.rep.talvek-Abc123"), AsideName(temporary)}) {
    EXPECT_FALSE(IsTemporaryOf(other, "weekly.rep", true)) << other;
  }
  EXPECT_TRUE(IsAsideOf(AsideName(temporary), "weekly.rep", false));
  EXPECT_FALSE(IsAsideOf(temporary, "weekly.rep", false));
  uint64_t state = 1;
  const std::string unique = UniquePart(state);
  EXPECT_TRUE(IsTemporaryOf(TemporaryName("r", unique), "r", false)) << unique;
  EXPECT_NE(UniquePart(state), unique);
}

TEST(SideFilesTest, LongReportNamesGiveNamesThatFitAndDiffer) {
  const std::string a = std::string(250, 'a') + "1";
  const std::string b = std::string(250, 'a') + "2";
  for (const std::string& name : {JournalName(a), TemporaryName(a, "Abc123")}) {
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name[0], '.');
  }
  EXPECT_NE(JournalName(a), JournalName(b));
  // The short form, for paths that hold little more than the report's: a hash of the name in
  // any letter case.
  EXPECT_EQ(JournalName(a, true).size(), 25u);
  EXPECT_EQ(JournalName(a, true)[0], '.');
  EXPECT_EQ(JournalName("Weekly.Rep", true), JournalName("weekly.rep", true));
  EXPECT_NE(JournalName(a, true), JournalName(b, true));
  EXPECT_TRUE(IsTemporaryOf(TemporaryName(a, "Abc123", true), a, false));
  EXPECT_FALSE(IsTemporaryOf(TemporaryName(a, "Abc123", true), b, false));
  EXPECT_TRUE(IsTemporaryOf(TemporaryName(a, "Abc123"), a, false));
  EXPECT_FALSE(IsTemporaryOf(TemporaryName(a, "Abc123"), b, false));
}

TEST(SideFilesTest, AJournalIsReadBackOnlyWhole) {
  for (const int64_t length : {int64_t{0}, int64_t{540120}, INT64_MAX}) {
    int64_t read = -1;
    EXPECT_TRUE(ReadJournal(JournalText(length), read)) << length;
    EXPECT_EQ(read, length);
  }
  const std::string whole = JournalText(540120);
  for (const std::string& text : std::initializer_list<std::string>{
           std::string(), whole.substr(0, whole.size() - 1), whole.substr(0, 22),
           whole.substr(0, 10), "TALVEK append journal\n-1\n", "TALVEK append journal\n12x\n",
           "TALVEK append journal\n99999999999999999999\n", "talvek append journal\n5\n",
           whole + "5\n"}) {
    int64_t read = -1;
    EXPECT_FALSE(ReadJournal(text, read)) << text;
  }
}

}  // namespace
}  // namespace talvek
