#include "calendar/text_utils.h"

#include <gtest/gtest.h>

#include "base/target_traits.h"

namespace talvek {
namespace {

const TargetTraits& Target(const char* name) {
  return *FindTarget(name);
}

TEST(TextUtilsTest, AddBackslashOnDosTargets) {
  const ScopedTraits dos(Target("DOS"));
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:"), "C:");
  EXPECT_EQ(AddBackslash("C:\\FILES\\"), "C:\\FILES\\");
  EXPECT_EQ(AddBackslash("C:\\FILES"), "C:\\FILES\\");
  EXPECT_EQ(AddBackslash("dir/"), "dir/\\");
  EXPECT_EQ(AddBackslash(std::string(255, 'x')), std::string(255, 'x'));
  EXPECT_EQ(AddBackslash(std::string(300, 'x')), std::string(255, 'x'));
  EXPECT_EQ(AddBackslash(std::string(254, 'x')).back(), '\\');
}

TEST(TextUtilsTest, AddBackslashOnLinux) {
  const ScopedTraits linux_traits(Target("Linux"));
  EXPECT_EQ(AddBackslash("/srv/allfix"), "/srv/allfix/");
  EXPECT_EQ(AddBackslash("/srv/allfix/"), "/srv/allfix/");
  EXPECT_EQ(AddBackslash("C:"), "C:/");
  EXPECT_EQ(AddBackslash(""), "");
  // No counted strings: a long directory name is kept whole.
  const std::string long_name = "/" + std::string(4000, 'x');
  EXPECT_EQ(AddBackslash(long_name), long_name + "/");
}

TEST(TextUtilsTest, UpperCaseWithTheBuiltInTable) {
  NoDosServices no_dos;
  const ScopedTraits dos(Target("DOS"));
  InitCountryCase(no_dos);
  const auto up = [](int code) {
    return static_cast<uint8_t>(UpCaseChar(static_cast<char>(code)));
  };
  EXPECT_EQ(up(130), 'E');
  EXPECT_EQ(up(132), 142);
  EXPECT_EQ(up(164), 165);
  EXPECT_EQ(up(165), 165);
  EXPECT_EQ(up(166), 166);
  EXPECT_EQ(up(255), 255);
  EXPECT_EQ(up('z'), 'Z');
  EXPECT_EQ(up('['), '[');
  EXPECT_EQ(up('{'), '{');
  EXPECT_EQ(UpCaseString(""), "");
  EXPECT_EQ(UpCaseString("dd-mm-yy"), "DD-MM-YY");
}

TEST(TextUtilsTest, UpperCaseIsAsciiOnlyWithoutCountryMap) {
  for (const char* name : {"OS2", "Linux", "Win32"}) {
    const ScopedTraits traits(Target(name));
    // UTF-8 "ä" must survive untouched.
    EXPECT_EQ(UpCaseString("m\xC3\xA4rz"), "M\xC3\xA4RZ") << name;
    EXPECT_EQ(static_cast<uint8_t>(UpCaseChar(static_cast<char>(130))), 130) << name;
  }
}

// Answers like a DOS that maps every code to code + 1, with switches for each way it can fail.
class FakeDos : public DosServices {
 public:
  uint8_t MajorVersion() override { return major; }
  bool CountryInfo(CountryInfoBlock& block) override {
    ++country_calls;
    block.fill(0xEE);
    block[0x12] = static_cast<uint8_t>(offset & 0xFF);
    block[0x13] = static_cast<uint8_t>(offset >> 8);
    block[0x14] = static_cast<uint8_t>(segment & 0xFF);
    block[0x15] = static_cast<uint8_t>(segment >> 8);
    return !carry;
  }
  uint8_t CaseMap(uint16_t seg, uint16_t off, uint8_t code) override {
    EXPECT_EQ(seg, segment);
    EXPECT_EQ(off, offset);
    codes.push_back(code);
    return static_cast<uint8_t>(code + 1);
  }

  uint8_t major = 5;
  bool carry = false;
  uint16_t segment = 0x1234;
  uint16_t offset = 0x0010;
  int country_calls = 0;
  std::vector<uint8_t> codes;
};

TEST(TextUtilsTest, InitCountryCaseLoadsTheCaseMap) {
  const ScopedTraits dos(Target("DPMI"));
  FakeDos fake;
  InitCountryCase(fake);
  ASSERT_EQ(fake.codes.size(), kUpperTableSize);
  for (size_t i = 0; i < kUpperTableSize; ++i) {
    EXPECT_EQ(fake.codes[i], 128 + i);  // ascending
    EXPECT_EQ(UpperTable()[i], 129 + i);
  }
  EXPECT_EQ(static_cast<uint8_t>(UpCaseChar(static_cast<char>(130))), 131);
  EXPECT_EQ(static_cast<uint8_t>(UpCaseChar(static_cast<char>(166))), 166);
  NoDosServices none;
  InitCountryCase(none);  // back to the built-in table
  EXPECT_EQ(UpperTable(), BuiltInUpperTable());
}

TEST(TextUtilsTest, InitCountryCaseKeepsTheBuiltInTableWhenDosOffersNothing) {
  const ScopedTraits dos(Target("DOS"));
  FakeDos old_dos;
  old_dos.major = 2;
  FakeDos failing;
  failing.carry = true;
  FakeDos null_routine;
  null_routine.segment = 0;
  null_routine.offset = 0;
  for (FakeDos* fake : {&old_dos, &failing, &null_routine}) {
    InitCountryCase(*fake);
    EXPECT_TRUE(fake->codes.empty());
    EXPECT_EQ(UpperTable(), BuiltInUpperTable());
  }
  EXPECT_EQ(old_dos.country_calls, 0);  // the version test comes first
}

TEST(TextUtilsTest, InitCountryCaseDoesNothingWithoutCountryMap) {
  const ScopedTraits os2(Target("OS2"));
  FakeDos fake;
  InitCountryCase(fake);
  EXPECT_EQ(fake.country_calls, 0);
  EXPECT_EQ(UpperTable(), BuiltInUpperTable());
}

}  // namespace
}  // namespace talvek
