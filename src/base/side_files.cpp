#include "base/side_files.h"

#include <cstdio>

namespace talvek {
namespace {

constexpr std::string_view kTag = ".talvek-";
constexpr std::string_view kJournalEnd = "journal";
constexpr size_t kUniqueLength = 6;
constexpr std::string_view kJournalMagic = "TALVEK append journal\n";
// Entry names hold at most 255 bytes on the systems that the program runs on.
constexpr size_t kMaxEntry = 255;
constexpr size_t kKeptOfLongNames = 180;
constexpr std::string_view kAsideEnd = ".old";

bool IsAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

uint64_t Hash(std::string_view report, bool fold_case) {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : report) {
    hash = (hash ^ static_cast<unsigned char>(fold_case ? Lower(c) : c)) * 1099511628211ULL;
  }
  return hash;
}

// The report's name as the side files carry it: whole where it fits, otherwise its beginning
// and a hash of all of it, so that two long names never share a journal; in the short form a
// hash alone (of the name in any letter case, as a file system may match it).
std::string Stem(std::string_view report, bool short_form) {
  char hex[17];
  if (short_form) {
    std::snprintf(hex, sizeof hex, "%08llx",
                  static_cast<unsigned long long>(Hash(report, true) & 0xFFFFFFFFu));
    return std::string("~") + hex;
  }
  if (1 + report.size() + kTag.size() + kJournalEnd.size() <= kMaxEntry) {
    return std::string(report);
  }
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Hash(report, false)));
  return std::string(report.substr(0, kKeptOfLongNames)) + "~" + hex;
}

}  // namespace

std::string JournalName(std::string_view report, bool short_form) {
  return "." + Stem(report, short_form) + std::string(kTag) + std::string(kJournalEnd);
}

std::string TemporaryName(std::string_view report, std::string_view unique, bool short_form) {
  return "." + Stem(report, short_form) + std::string(kTag) + std::string(unique);
}

std::string UniquePart(uint64_t& state) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string unique;
  for (size_t i = 0; i < kUniqueLength; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    unique += kLetters[(state >> 33) % (sizeof kLetters - 1)];
  }
  return unique;
}

std::string AsideName(const std::string& temporary) {
  return temporary + std::string(kAsideEnd);
}

bool IsAsideOf(std::string_view entry, std::string_view report, bool fold_case) {
  return entry.size() > kAsideEnd.size() &&
         entry.substr(entry.size() - kAsideEnd.size()) == kAsideEnd &&
         IsTemporaryOf(entry.substr(0, entry.size() - kAsideEnd.size()), report, fold_case);
}

namespace {

bool IsTemporaryInForm(std::string_view entry, std::string_view report, bool fold_case,
                       bool short_form) {
  const std::string prefix = TemporaryName(report, "", short_form);
  if (entry.size() != prefix.size() + kUniqueLength) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (fold_case ? Lower(entry[i]) != Lower(prefix[i]) : entry[i] != prefix[i]) return false;
  }
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    if (!IsAlphanumeric(entry[i])) return false;
  }
  return true;
}

}  // namespace

bool IsTemporaryOf(std::string_view entry, std::string_view report, bool fold_case) {
  return IsTemporaryInForm(entry, report, fold_case, false) ||
         IsTemporaryInForm(entry, report, fold_case, true);
}

std::string JournalText(int64_t former_length) {
  return std::string(kJournalMagic) + std::to_string(former_length) + "\n";
}

bool ReadJournal(std::string_view text, int64_t& former_length) {
  if (text.substr(0, kJournalMagic.size()) != kJournalMagic) return false;
  text.remove_prefix(kJournalMagic.size());
  if (text.size() < 2 || text.size() > 20 || text.back() != '\n') return false;
  int64_t value = 0;
  for (const char c : text.substr(0, text.size() - 1)) {
    const int digit = c - '0';
    if (digit < 0 || digit > 9 || value > (INT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  former_length = value;
  return true;
}

}  // namespace talvek
