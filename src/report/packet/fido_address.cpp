#include "report/packet/fido_address.h"

namespace talvek {
namespace {

// Reads decimal digits up to the separator (or the end when it is '\0'); false for no digit,
// a value above 65535 or another character.
bool ReadNumber(std::string_view& text, char separator, uint16_t& value) {
  uint32_t n = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + static_cast<uint32_t>(text[i] - '0');
    if (n > 65535) return false;
  }
  if (i == 0) return false;
  if (separator == '\0' ? i != text.size() : (i == text.size() || text[i] != separator)) {
    return false;
  }
  value = static_cast<uint16_t>(n);
  text.remove_prefix(separator == '\0' ? i : i + 1);
  return true;
}

}  // namespace

std::optional<FidoAddress> ParseFidoAddress(std::string_view text) {
  FidoAddress a;
  if (!ReadNumber(text, ':', a.zone) || !ReadNumber(text, '/', a.net)) return std::nullopt;
  const bool point = text.find('.') != std::string_view::npos;
  if (!ReadNumber(text, point ? '.' : '\0', a.node)) return std::nullopt;
  if (point && !ReadNumber(text, '\0', a.point)) return std::nullopt;
  if (a.zone == 0) return std::nullopt;
  return a;
}

std::string FidoAddressText(const FidoAddress& a) {
  std::string text = std::to_string(a.zone) + ":" + NetNodeText(a);
  if (a.point != 0) text += "." + std::to_string(a.point);
  return text;
}

std::string NetNodeText(const FidoAddress& a) {
  return std::to_string(a.net) + "/" + std::to_string(a.node);
}

}  // namespace talvek
