// The text form of a network address, made without allocation: one for every system of the
// report.
#ifndef TALVEK_REPORT_ADDRESS_TEXT_H_
#define TALVEK_REPORT_ADDRESS_TEXT_H_

#include <cstddef>
#include <string_view>

#include "allfix/node_address.h"

namespace talvek {

// "zone:net/node", or "zone:net/node.point" when the point is not 0; each number 0 to 65535.
class AddressText {
 public:
  static constexpr size_t kMaxLength = 23;  // 65535:65535/65535.65535

  explicit AddressText(const NodeAddress& address);
  operator std::string_view() const {  // NOLINT: used wherever a text is
    return {text_ + begin_, kMaxLength - begin_};
  }

 private:
  char text_[kMaxLength];
  size_t begin_;  // an offset, so that a copy stays whole
};

}  // namespace talvek

#endif  // TALVEK_REPORT_ADDRESS_TEXT_H_
