// The console texts of the program's frame: the banner, the usage text of "?" and the help.
#ifndef TALVEK_DRIVER_HELP_TEXT_H_
#define TALVEK_DRIVER_HELP_TEXT_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/target_traits.h"

namespace talvek {

// What follows a command-line error on today's systems.
inline constexpr std::string_view kHelpHint = "Try 'talvek --help' for more information.";

// "TALVEK v.", the version with the target tag, a blank and the attribution.
std::string BannerLine();

// The 19 lines of the usage text, exactly as the DOS programs print them.
std::span<const std::string_view> UsageLines();

// The help of -h, --help, ?, /? and -? in the style's own conventions, without line ends;
// empty for HelpStyle::kUsage, whose "?" and --help print the usage text instead.
std::vector<std::string_view> HelpLines(HelpStyle style);

}  // namespace talvek

#endif  // TALVEK_DRIVER_HELP_TEXT_H_
