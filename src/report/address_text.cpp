#include "report/address_text.h"

#include "report/digits.h"

namespace talvek {
namespace {

// Writes the digits of value so that they end at end; returns where they begin.
char* PutNumber(char* end, uint16_t value) {
  PutDigits(end, uint32_t{value});
  return end - DigitCount(value);
}

}  // namespace

AddressText::AddressText(const NodeAddress& address) {
  // Written from the end, so that no length is needed in advance.
  char* p = text_ + kMaxLength;
  if (address.Point != 0) {
    p = PutNumber(p, address.Point);
    *--p = '.';
  }
  p = PutNumber(p, address.Node);
  *--p = '/';
  p = PutNumber(p, address.Net);
  *--p = ':';
  begin_ = static_cast<size_t>(PutNumber(p, address.Zone) - text_);
}

}  // namespace talvek
