#include "base/target_traits.h"

#include <gtest/gtest.h>

#include <string_view>
#include <tuple>
#include <vector>

#include "base/version.h"

namespace talvek {
namespace {

TEST(TargetTraitsTest, TheTableOfEveryTarget) {
  struct Expected {
    const char* name;
    const char* tag;
    std::vector<int32_t> sizes;
    bool country_upcase, cut_eof_mark;
    char separator;
    const char* delimiters;
    bool upcase_paths;
    size_t path_length_limit;
    bool options_need_prefix, rooted_report_paths, messages_to_stderr, progress_on_terminal_only;
    const char* console_line_end;
    bool explains_errors;
    HelpStyle help_style;
    bool json_report;
  };
  // clang-format off
  const Expected expected[] = {
      {"DOS", TALVEK_VERSION ".DOS", {2535}, true, true, '\\', ":\\", true, 255,
       false, false, false, false, "\r\n", false, HelpStyle::kUsage, false},
      {"DPMI", TALVEK_VERSION ".DPMI", {2535}, true, true, '\\', ":\\", true, 255,
       false, false, false, false, "\r\n", false, HelpStyle::kUsage, false},
      {"OS2", TALVEK_VERSION ".OS/2", {2539}, false, false, '\\', ":\\", true, 255,
       false, false, false, false, "\r\n", false, HelpStyle::kUsage, false},
      {"Linux", TALVEK_VERSION ".Linux", {2535, 2539}, false, false, '/', "/", false, 0,
       true, true, true, true, "\n", true, HelpStyle::kGnu, true},
      {"Win32", TALVEK_VERSION ".Win32", {2535, 2539}, false, false, '\\', ":\\", false, 0,
       true, false, true, true, "\r\n", true, HelpStyle::kWindows, true},
  };
  // clang-format on
  ASSERT_EQ(AllTargets().size(), std::size(expected));
  for (const Expected& e : expected) {
    const TargetTraits* t = FindTarget(e.name);
    ASSERT_NE(t, nullptr) << e.name;
    EXPECT_EQ(t->version_tag, e.tag);
    EXPECT_EQ(std::vector<int32_t>(t->area431_sizes.begin(), t->area431_sizes.end()), e.sizes);
    EXPECT_EQ(t->country_upcase, e.country_upcase) << e.name;
    EXPECT_EQ(t->cut_eof_mark, e.cut_eof_mark) << e.name;
    EXPECT_EQ(t->path_separator, e.separator) << e.name;
    EXPECT_EQ(t->path_delimiters, e.delimiters) << e.name;
    EXPECT_EQ(t->upcase_paths, e.upcase_paths) << e.name;
    EXPECT_EQ(t->path_length_limit, e.path_length_limit) << e.name;
    const auto console = [](const auto& traits) {
      return std::make_tuple(traits.options_need_prefix, traits.rooted_report_paths,
                             traits.messages_to_stderr, traits.progress_on_terminal_only,
                             std::string_view(traits.console_line_end), traits.explains_errors,
                             traits.help_style, traits.json_report);
    };
    EXPECT_EQ(console(*t), console(e)) << e.name;
  }
  EXPECT_EQ(FindTarget("VMS"), nullptr);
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
