#include "base/target_traits.h"

#include <array>

#include "base/version.h"

namespace talvek {
namespace {

constexpr std::array<int32_t, 1> kOs2Area431 = {2539};
constexpr std::array<int32_t, 2> kBothArea431 = {2535, 2539};

constexpr std::array<TargetTraits, 5> kTargets = {{
    {.target = Target::kDos, .name = "DOS", .version_tag = TALVEK_VERSION ".DOS"},
    {.target = Target::kDpmi, .name = "DPMI", .version_tag = TALVEK_VERSION ".DPMI"},
    {.target = Target::kOs2,
     .name = "OS2",
     .version_tag = TALVEK_VERSION ".OS/2",
     .area431_sizes = kOs2Area431,
     .country_upcase = false,
     .cut_eof_mark = false},
    {.target = Target::kLinux,
     .name = "Linux",
     .version_tag = TALVEK_VERSION ".Linux",
     .area431_sizes = kBothArea431,
     .country_upcase = false,
     .cut_eof_mark = false,
     .path_separator = '/',
     .path_delimiters = "/",
     .upcase_paths = false,
     .path_length_limit = 0,
     .dos_paths = false,
     .options_need_prefix = true,
     .rooted_report_paths = true,
     .messages_to_stderr = true,
     .progress_on_terminal_only = true,
     .console_line_end = "\n",
     .explains_errors = true,
     .help_style = HelpStyle::kGnu,
     .json_report = true,
     .post_packets = true},
    {.target = Target::kWin32,
     .name = "Win32",
     .version_tag = TALVEK_VERSION ".Win32",
     .area431_sizes = kBothArea431,
     .country_upcase = false,
     .cut_eof_mark = false,
     .upcase_paths = false,
     .path_length_limit = 0,
     .options_need_prefix = true,
     .messages_to_stderr = true,
     .progress_on_terminal_only = true,
     .explains_errors = true,
     .help_style = HelpStyle::kWindows,
     .json_report = true,
     .post_packets = true},
}};

#ifndef TALVEK_TARGET_NAME
#define TALVEK_TARGET_NAME "Linux"
#endif

const TargetTraits* BuildTraits() {
  const TargetTraits* traits = FindTarget(TALVEK_TARGET_NAME);
  return traits != nullptr ? traits : &kTargets[3];
}

const TargetTraits* current = nullptr;

}  // namespace

std::span<const TargetTraits> AllTargets() {
  return kTargets;
}

const TargetTraits* FindTarget(std::string_view name) {
  for (const TargetTraits& traits : kTargets) {
    if (traits.name == name) return &traits;
  }
  return nullptr;
}

const TargetTraits& Traits() {
  if (current == nullptr) current = BuildTraits();
  return *current;
}

void SetTraits(const TargetTraits& traits) {
  current = &traits;
}

}  // namespace talvek
