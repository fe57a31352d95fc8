#include "base/target_traits.h"

#include <gtest/gtest.h>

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
  };
  const Expected expected[] = {
      {"DOS", TALVEK_VERSION ".DOS", {2535}, true, true, '\\', ":\\", true, 255},
      {"DPMI", TALVEK_VERSION ".DPMI", {2535}, true, true, '\\', ":\\", true, 255},
      {"OS2", TALVEK_VERSION ".OS/2", {2539}, false, false, '\\', ":\\", true, 255},
      {"Linux", TALVEK_VERSION ".Linux", {2535, 2539}, false, false, '/', "/", false, 0},
      {"Win32", TALVEK_VERSION ".Win32", {2535, 2539}, false, false, '\\', ":\\", true, 0},
  };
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
