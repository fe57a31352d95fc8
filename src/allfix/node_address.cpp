#include "allfix/node_address.h"

#include "allfix/byte_order.h"

namespace talvek {

NodeAddress NodeAddress::Decode(const uint8_t* bytes) {
  return NodeAddress(DecodeFixed16(bytes), DecodeFixed16(bytes + 2), DecodeFixed16(bytes + 4),
                     DecodeFixed16(bytes + 6));
}

}  // namespace talvek
