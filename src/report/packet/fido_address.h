// A FidoNet system's address: zone:net/node, and .point for a point.
#ifndef TALVEK_REPORT_PACKET_FIDO_ADDRESS_H_
#define TALVEK_REPORT_PACKET_FIDO_ADDRESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvek {

struct FidoAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  bool operator==(const FidoAddress&) const = default;
};

// "2:5020/52" or "2:5020/52.3"; every number at most 65535, the zone at least 1. None for any
// other text.
std::optional<FidoAddress> ParseFidoAddress(std::string_view text);

// The four numbers, the point left out when it is 0.
std::string FidoAddressText(const FidoAddress& address);

// net/node, as SEEN-BY and PATH lines name a system.
std::string NetNodeText(const FidoAddress& address);

}  // namespace talvek

#endif  // TALVEK_REPORT_PACKET_FIDO_ADDRESS_H_
