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

// The report's name as the side files carry it: whole where it fits, otherwise its beginning
// and a hash of all of it, so that two long names never share a journal.
std::string Stem(std::string_view report) {
  if (1 + report.size() + kTag.size() + kJournalEnd.size() <= kMaxEntry) {
    return std::string(report);
  }
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : report) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(report.substr(0, kKeptOfLongNames)) + "~" + hex;
}

bool IsAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string JournalName(std::string_view report) {
  return "." + Stem(report) + std::string(kTag) + std::string(kJournalEnd);
}

std::string TemporaryName(std::string_view report, std::string_view unique) {
  return "." + Stem(report) + std::string(kTag) + std::string(unique);
}

bool IsTemporaryOf(std::string_view entry, std::string_view report, bool fold_case) {
  const std::string prefix = TemporaryName(report, "");
  if (entry.size() != prefix.size() + kUniqueLength) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (fold_case ? Lower(entry[i]) != Lower(prefix[i]) : entry[i] != prefix[i]) return false;
  }
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    if (!IsAlphanumeric(entry[i])) return false;
  }
  return true;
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
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) return false;
    value = value * 10 + (c - '0');
  }
  former_length = value;
  return true;
}

}  // namespace talvek
