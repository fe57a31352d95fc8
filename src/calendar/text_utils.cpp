#include "calendar/text_utils.h"

#include "base/target_traits.h"

namespace talvek {
namespace {

constexpr UpperTableArray kBuiltIn = {
    128, 154, 69, 65, 142, 65, 143, 128, 69,  69,  69,  73,  73,  73, 142, 143, 144, 146, 146,
    79,  153, 79, 85, 85,  89, 153, 154, 155, 156, 157, 158, 159, 65, 73,  79,  85,  165, 165,
};

UpperTableArray upper_table = kBuiltIn;

}  // namespace

const UpperTableArray& BuiltInUpperTable() {
  return kBuiltIn;
}
const UpperTableArray& UpperTable() {
  return upper_table;
}

bool IsPathDelimiter(char c) {
  return Traits().path_delimiters.find(c) != std::string_view::npos;
}

std::string AddBackslash(std::string_view name) {
  const size_t limit = Traits().path_length_limit;
  std::string result(limit == 0 ? name : name.substr(0, limit));
  if (result.empty() || IsPathDelimiter(result.back())) return result;
  if (limit == 0 || result.size() < limit) result += Traits().path_separator;
  return result;
}

char UpCaseChar(char c) {
  const auto code = static_cast<uint8_t>(c);
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - ('a' - 'A'));
  if (Traits().country_upcase && code >= kFirstMappedCode &&
      code < kFirstMappedCode + kUpperTableSize) {
    return static_cast<char>(upper_table[code - kFirstMappedCode]);
  }
  return c;
}

std::string UpCaseString(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpCaseChar(c);
  return result;
}

void InitCountryCase(DosServices& dos) {
  upper_table = kBuiltIn;
  if (!Traits().country_upcase) return;
  if (dos.MajorVersion() <= 2) return;
  CountryInfoBlock block{};
  if (!dos.CountryInfo(block)) return;
  // The far pointer of the case-map routine, offset word then segment word, at 12h.
  const auto offset = static_cast<uint16_t>(block[0x12] | (block[0x13] << 8));
  const auto segment = static_cast<uint16_t>(block[0x14] | (block[0x15] << 8));
  if (offset == 0 && segment == 0) return;
  for (size_t i = 0; i < kUpperTableSize; ++i) {
    upper_table[i] = dos.CaseMap(segment, offset, static_cast<uint8_t>(kFirstMappedCode + i));
  }
}

}  // namespace talvek
