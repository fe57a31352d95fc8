#include "base/target_traits.h"

#include <array>

#include "base/version.h"

namespace talvek {
namespace {

constexpr std::array<int32_t, 1> kDos431 = {2535};
constexpr std::array<int32_t, 1> kOs2431 = {2539};
constexpr std::array<int32_t, 2> kBoth431 = {2535, 2539};

// clang-format off
constexpr std::array<TargetTraits, 5> kTargets = {{
    {Target::kDos, "DOS", TALVEK_VERSION ".DOS", kDos431, true, true, '\\', ":\\", true, 255,
     false, false, false, false, "\r\n", false, HelpStyle::kUsage, false},
    {Target::kDpmi, "DPMI", TALVEK_VERSION ".DPMI", kDos431, true, true, '\\', ":\\", true, 255,
     false, false, false, false, "\r\n", false, HelpStyle::kUsage, false},
    {Target::kOs2, "OS2", TALVEK_VERSION ".OS/2", kOs2431, false, false, '\\', ":\\", true, 255,
     false, false, false, false, "\r\n", false, HelpStyle::kUsage, false},
    {Target::kLinux, "Linux", TALVEK_VERSION ".Linux", kBoth431, false, false, '/', "/", false, 0,
     true, true, true, true, "\n", true, HelpStyle::kGnu, true},
    {Target::kWin32, "Win32", TALVEK_VERSION ".Win32", kBoth431, false, false, '\\', ":\\", false, 0,
     true, false, true, true, "\r\n", true, HelpStyle::kWindows, true},
}};
// clang-format on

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
