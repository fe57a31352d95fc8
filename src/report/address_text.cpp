#include "report/address_text.h"

namespace talvek {
namespace {

// Writes the digits of value so that they end at end; returns where they begin.
char* PutDigits(char* end, uint16_t value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

}  // namespace

AddressText::AddressText(const NodeAddress& address) {
  // Written from the end, so that no length is needed in advance.
  char* p = text_ + kMaxLength;
  if (address.Point != 0) {
    p = PutDigits(p, address.Point);
    *--p = '.';
  }
  p = PutDigits(p, address.Node);
  *--p = '/';
  p = PutDigits(p, address.Net);
  *--p = ':';
  begin_ = static_cast<size_t>(PutDigits(p, address.Zone) - text_);
}

}  // namespace talvek
