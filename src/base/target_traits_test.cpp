#include "base/target_traits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/version.h"

namespace talvek {
namespace {

std::vector<int32_t> Sizes(const TargetTraits& t) {
  return {t.area431_sizes.begin(), t.area431_sizes.end()};
}

TEST(TargetTraitsTest, EveryTargetIsFoundByItsNameAndTagged) {
  const struct {
    const char* name;
    Target target;
    const char* tag;
  } targets[] = {{"DOS", Target::kDos, ".DOS"},
                 {"DPMI", Target::kDpmi, ".DPMI"},
                 {"OS2", Target::kOs2, ".OS/2"},
                 {"Linux", Target::kLinux, ".Linux"},
                 {"Win32", Target::kWin32, ".Win32"}};
  ASSERT_EQ(AllTargets().size(), std::size(targets));
  for (const auto& e : targets) {
    const TargetTraits* t = FindTarget(e.name);
    ASSERT_NE(t, nullptr) << e.name;
    EXPECT_EQ(t->target, e.target) << e.name;
    EXPECT_EQ(t->version_tag, std::string(TALVEK_VERSION) + e.tag);
  }
  EXPECT_EQ(FindTarget("VMS"), nullptr);
  EXPECT_EQ(FindTarget("dos"), nullptr);
}

// The DOS programs' behaviour is what a target has unless it says otherwise.
TEST(TargetTraitsTest, TheDosEraTargetsKeepTheDosConventions) {
  for (const char* name : {"DOS", "DPMI", "OS2"}) {
    const TargetTraits& t = *FindTarget(name);
    EXPECT_EQ(t.path_separator, '\\') << name;
    EXPECT_EQ(t.path_delimiters, ":\\") << name;
    EXPECT_TRUE(t.upcase_paths && t.dos_paths) << name;
    EXPECT_EQ(t.path_length_limit, 255u) << name;
    EXPECT_FALSE(t.options_need_prefix || t.rooted_report_paths || t.messages_to_stderr ||
                 t.progress_on_terminal_only || t.explains_errors || t.json_report)
        << name;
    EXPECT_EQ(t.console_line_end, "\r\n") << name;
    EXPECT_EQ(t.help_style, HelpStyle::kUsage) << name;
  }
  // The OS/2 program reads only its own records and keeps codes above 127 as they are.
  for (const char* name : {"DOS", "DPMI"}) {
    const TargetTraits& t = *FindTarget(name);
    EXPECT_EQ(Sizes(t), std::vector<int32_t>{2535}) << name;
    EXPECT_TRUE(t.country_upcase && t.cut_eof_mark) << name;
  }
  const TargetTraits& os2 = *FindTarget("OS2");
  EXPECT_EQ(Sizes(os2), std::vector<int32_t>{2539});
  EXPECT_FALSE(os2.country_upcase || os2.cut_eof_mark);
}

TEST(TargetTraitsTest, TodaysTargetsFollowTheirPlatform) {
  for (const char* name : {"Linux", "Win32"}) {
    const TargetTraits& t = *FindTarget(name);
    EXPECT_EQ(Sizes(t), (std::vector<int32_t>{2535, 2539})) << name;
    EXPECT_FALSE(t.country_upcase || t.cut_eof_mark || t.upcase_paths) << name;
    EXPECT_EQ(t.path_length_limit, 0u) << name;
    EXPECT_TRUE(t.options_need_prefix && t.messages_to_stderr && t.progress_on_terminal_only &&
                t.explains_errors && t.json_report)
        << name;
  }
  // Windows takes paths as DOS did, and ends console lines as DOS did.
  const struct {
    const char* name;
    char separator;
    const char* delimiters;
    bool dos_paths, rooted_report_paths;
    const char* line_end;
    HelpStyle help;
  } own[] = {{"Linux", '/', "/", false, true, "\n", HelpStyle::kGnu},
             {"Win32", '\\', ":\\", true, false, "\r\n", HelpStyle::kWindows}};
  for (const auto& e : own) {
    const TargetTraits& t = *FindTarget(e.name);
    EXPECT_EQ(t.path_separator, e.separator) << e.name;
    EXPECT_EQ(t.path_delimiters, e.delimiters) << e.name;
    EXPECT_EQ(t.dos_paths, e.dos_paths) << e.name;
    EXPECT_EQ(t.rooted_report_paths, e.rooted_report_paths) << e.name;
    EXPECT_EQ(t.console_line_end, e.line_end) << e.name;
    EXPECT_EQ(t.help_style, e.help) << e.name;
  }
}

TEST(TargetTraitsTest, ScopedTraitsRestores) {
  const TargetTraits& before = Traits();
  {
    const ScopedTraits os2(*FindTarget("OS2"));
    EXPECT_EQ(Traits().target, Target::kOs2);
  }
  EXPECT_EQ(&Traits(), &before);
}

}  // namespace
}  // namespace talvek
