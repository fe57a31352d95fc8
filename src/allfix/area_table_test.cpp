#include "allfix/area_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "allfix_writer.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "testing/exit_code.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

namespace talvek {
namespace {

using allfix_writer::EncodeAreaList;

class AreaTableTest : public ::testing::Test {
 protected:
  // Loads FAREAS.FIX made of the bytes; the exit code when the program ends instead.
  std::unique_ptr<AreaTable> Load(const std::string& bytes, int* exit_code = nullptr) {
    fs_.files["/a/FAREAS.FIX"] = bytes;
    std::unique_ptr<AreaTable> table;
    const int code = ExitCodeOf([&] {
      DataStream stream(fs_, console_, "/a/FAREAS.FIX");
      table = AreaTable::Load(stream, console_);
    });
    if (code != -1 && exit_code != nullptr) *exit_code = code;
    return table;
  }

  static std::vector<std::string> Names(const AreaTable& table) {
    std::vector<std::string> names;
    for (size_t i = 0; i < table.Count(); ++i) names.push_back(table.At(i).Name);
    return names;
  }

  MemoryFileSystem fs_;
  StringConsole console_;
};

TEST_F(AreaTableTest, RecordSizesOfEveryTarget) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("AREA" + std::to_string(i));
  struct Case {
    const char* target;
    int record_size;
    bool readable;
  };
  const Case cases[] = {
      {"Linux", 2535, true}, {"Linux", 2539, true}, {"Linux", 2464, true}, {"DOS", 2535, true},
      {"DOS", 2539, false},  {"DPMI", 2539, false}, {"OS2", 2539, true},   {"OS2", 2535, false},
      {"OS2", 2464, true},   {"Win32", 2539, true},
  };
  for (const Case& c : cases) {
    const ScopedTraits traits(*FindTarget(c.target));
    int code = 0;
    auto table = Load(EncodeAreaList(names, c.record_size), &code);
    SCOPED_TRACE(testing::Message() << c.target << " " << c.record_size);
    if (c.readable) {
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(Names(*table), names);
    } else {
      EXPECT_EQ(table, nullptr);
      EXPECT_EQ(code, kExitUnknownFormat);
    }
  }
}

TEST_F(AreaTableTest, WhenSeveralRecordSizesDivideTheFileTheTargetsOrderDecides) {
  // 2,464 records of 2,535 bytes are also 2,535 of 2,464 (format 430), and 2,539 records of
  // 2,535 bytes are 2,535 of 2,539: the format-431 sizes come first, in the target's order.
  struct Case {
    const char* target;
    int records;
    int record_size;
  };
  const Case cases[] = {
      {"Linux", 2464, 2535}, {"Win32", 2464, 2535}, {"DOS", 2464, 2535},
      {"DPMI", 2464, 2535},  {"Linux", 2539, 2535}, {"Win32", 2539, 2535},
  };
  for (const Case& c : cases) {
    const ScopedTraits traits(*FindTarget(c.target));
    std::vector<std::string> names;
    for (int i = 0; i < c.records; ++i) {
      std::string number = std::to_string(i);
      names.push_back("AREA" + std::string(4 - number.size(), '0') + number);
    }
    auto table = Load(EncodeAreaList(names, c.record_size));
    SCOPED_TRACE(testing::Message() << c.target << " " << c.records << " of " << c.record_size);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Names(*table), names);
  }
}

TEST_F(AreaTableTest, ASizeThatFitsNoFormatEndsTheProgram) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  int code = 0;
  EXPECT_EQ(Load(EncodeAreaList({"A"}, 2464) + "x", &code), nullptr);
  EXPECT_EQ(code, kExitUnknownFormat);
  EXPECT_EQ(console_.text(), "Unknown version file FAREAS.FIX.\r\n");
}

TEST_F(AreaTableTest, EmptyFileIsFormat431WithoutProgress) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  auto table = Load("");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Count(), 0u);
  EXPECT_EQ(console_.text(), "Read areas list Complete.\r\n");
}

TEST_F(AreaTableTest, NamesAreSortedBytewiseAndCutToTwelve) {
  auto table =
      Load(EncodeAreaList({"abc", "ABCD", "", "ABC", "Z", "ABC", "NAME_OF_TWENTY_CHARS"}, 2464));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"ABC", "ABCD", "NAME_OF_TWEN", "Z", "abc"}));
  EXPECT_FALSE(table->HasUnknown);
}

TEST_F(AreaTableTest, AnyBytesSortAsCompareSays) {
  // Unsigned bytes, NULs inside names, prefixes; one name too long for the fast sort's key
  // sends the whole table the long way.
  const char alphabet[] = {'\0', '\x01', 'A', 'a', '\x7f', '\x80', '\xff'};
  for (const bool with_long_name : {false, true}) {
    AreaTable table(4, 4);
    std::vector<std::string> names;
    uint32_t seed = 7;
    for (int k = 0; k < 600; ++k) {
      seed = seed * 1103515245 + 12345;
      std::string name(1 + (seed >> 8) % 13, ' ');
      for (char& c : name) {
        seed = seed * 1103515245 + 12345;
        c = alphabet[(seed >> 16) % sizeof alphabet];
      }
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(name);
    }
    if (with_long_name) names.push_back("A_NAME_OF_16_BYT");
    for (const std::string& name : names) table.Append(std::make_unique<AreaStat>(name));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(table), names) << with_long_name;
  }
}

TEST_F(AreaTableTest, TheFirstRecordOfANameWins) {
  // Two records of one name cut to the same twelve characters.
  auto table = Load(EncodeAreaList({"LONGNAME0000_A", "LONGNAME0000_B"}, 2535));
  ASSERT_EQ(table->Count(), 1u);
  EXPECT_EQ(table->At(0).Name, "LONGNAME0000");
}

TEST_F(AreaTableTest, ProgressEverySixteenRecords) {
  const std::string records = EncodeAreaList(std::vector<std::string>(33, "A"), 2535);
  {
    const ScopedTraits dos(*FindTarget("DOS"));  // always, on standard output
    Load(records);
    EXPECT_EQ(console_.out(),
              "Read areas list 0%\rRead areas list 48%\rRead areas list 96%\r"
              "Read areas list Complete.\r\n");
  }
  // Elsewhere on standard error, and only on a terminal.
  const ScopedTraits native(*FindTarget("Linux"));
  for (const bool terminal : {false, true}) {
    console_.Clear();
    console_.SetTerminal(terminal);
    Load(records);
    EXPECT_EQ(console_.err(), terminal ? "Read areas list 0%\rRead areas list 48%\r"
                                         "Read areas list 96%\rRead areas list Complete.\n"
                                       : "");
    EXPECT_EQ(console_.out(), "");
  }
}

TEST_F(AreaTableTest, NoteImportMovesTheDates) {
  AreaStat area("A");
  area.NoteImport(100);
  EXPECT_EQ(area.FirstImport, 100);
  EXPECT_EQ(area.LastImport, 100);
  area.NoteImport(99);
  EXPECT_EQ(area.FirstImport, 99);
  EXPECT_EQ(area.LastImport, 100);
  area.NoteImport(101);
  EXPECT_EQ(area.FirstImport, 99);
  EXPECT_EQ(area.LastImport, 101);
}

TEST_F(AreaTableTest, AnInvalidDateMovesNoDate) {
  AreaStat fresh("A");
  fresh.NoteImport(kNoDate);
  EXPECT_EQ(fresh.FirstImport, 0);
  EXPECT_EQ(fresh.LastImport, 0);
  fresh.NoteImport(500);
  fresh.NoteImport(kNoDate);
  EXPECT_EQ(fresh.FirstImport, 500);
  EXPECT_EQ(fresh.LastImport, 500);
}

TEST_F(AreaTableTest, UnknownAreasAreAddedAndAnnounced) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  auto table = Load(EncodeAreaList({"KNOWN", "ZZZ"}, 2535));
  console_.Clear();
  AreaStat& added = table->AddUnknown(ShortName("NEW"), console_);
  EXPECT_EQ(console_.text(), "Found unknown fileecho: NEW\r\n");
  ASSERT_TRUE(table->HasUnknown);
  ASSERT_EQ(table->Count(), 3u);
  EXPECT_EQ(table->Find(ShortName("NEW")), &added);
  const AreaStat& area = table->At(1);  // in the order of names
  EXPECT_EQ(&area, &added);
  EXPECT_EQ(area.Name, "NEW");
  EXPECT_TRUE(area.Unknown);
  EXPECT_FALSE(area.HasTraffic());
  EXPECT_FALSE(table->At(0).Unknown);
}

TEST_F(AreaTableTest, ExportKilobytesDoNotOverflow) {
  const Traffic largest = Traffic::OfFile(0xFFFFFFFF);
  EXPECT_EQ(largest.kilobytes, int64_t{1} << 22);
  Flow flow;
  for (int i = 0; i < 2; ++i) flow.exports += largest.Times(65535);
  EXPECT_EQ(flow.exports.count, 2 * 65535);
  EXPECT_EQ(flow.exports.kilobytes, 2 * 65535 * (int64_t{1} << 22));
  EXPECT_EQ(flow.exports.bytes, 2 * 65535 * int64_t{0xFFFFFFFF});
}

}  // namespace
}  // namespace talvek
