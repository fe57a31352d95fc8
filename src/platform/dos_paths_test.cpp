#include "platform/dos_paths.h"

#include <gtest/gtest.h>

#include <map>

#include "base/target_traits.h"

namespace talvek {
namespace {

TEST(DosPathsTest, BackslashesSeparateOnlyWhereDosPathsAreEmulated) {
  {
    const ScopedTraits linux_traits(*FindTarget("Linux"));
    EXPECT_FALSE(EmulatesDosPaths());
    EXPECT_EQ(HostPath("a\\b/c"), "a\\b/c");
  }
  for (const char* target : {"DOS", "DPMI", "OS2"}) {
    const ScopedTraits traits(*FindTarget(target));
    EXPECT_TRUE(EmulatesDosPaths()) << target;
    EXPECT_EQ(HostPath("C:\\FIDO\\ALLFIX\\FAREAS.FIX"), "C:/FIDO/ALLFIX/FAREAS.FIX") << target;
  }
}

TEST(DosPathsTest, EachDirectoryIsTheOneTheMatcherFinds) {
  // A disk whose directories are named in their own case.
  const std::map<std::string, std::string> entries = {
      {"/|SRV", "/srv"}, {"/srv/|ALLFIX", "/srv/AllFix"}, {"|DATA", "data"}};
  std::vector<std::string> asked;
  const DirectoryMatcher match = [&](const std::string& dir, const std::string& name) {
    asked.push_back(dir + "|" + name);
    const auto it = entries.find(dir + "|" + name);
    return it == entries.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  EXPECT_EQ(ResolveDirectories("/SRV/ALLFIX/", match), "/srv/AllFix/");
  EXPECT_EQ(ResolveDirectories("DATA/./../", match), "data/./../");
  EXPECT_EQ(ResolveDirectories("/SRV//ALLFIX/", match), "/srv/AllFix/");  // empty parts skipped
  asked.clear();
  EXPECT_EQ(ResolveDirectories("/SRV/NONE/ALLFIX/", match), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::string>{"/|SRV", "/srv/|NONE"}));  // stops at the first miss
}

}  // namespace
}  // namespace talvek
