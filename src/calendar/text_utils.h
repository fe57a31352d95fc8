// Directory delimiters and the country-aware upper case.
#ifndef TALVEK_CALENDAR_TEXT_UTILS_H_
#define TALVEK_CALENDAR_TEXT_UTILS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/dos_services.h"

namespace talvek {

// Code page 437's upper case of the codes 128 to 165.
inline constexpr uint8_t kFirstMappedCode = 128;
inline constexpr size_t kUpperTableSize = 38;
using UpperTableArray = std::array<uint8_t, kUpperTableSize>;
const UpperTableArray& BuiltInUpperTable();
const UpperTableArray& UpperTable();

// Appends the target's path separator unless the name is empty or already ends in a delimiter;
// where the target keeps counted strings, the result is cut to their length.
std::string AddBackslash(std::string_view name);
bool IsPathDelimiter(char c);
char UpCaseChar(char c);
std::string UpCaseString(std::string_view text);
// Loads the country case map where the target uses one; otherwise keeps the built-in table.
void InitCountryCase(DosServices& dos);

}  // namespace talvek

#endif  // TALVEK_CALENDAR_TEXT_UTILS_H_
