// A FidoNet address: zone, net, node and point (0 for a node). A value type: nothing derives
// from it polymorphically, so it carries no virtual destructor.
#ifndef TALVEK_ALLFIX_NODE_ADDRESS_H_
#define TALVEK_ALLFIX_NODE_ADDRESS_H_

#include <cstddef>
#include <cstdint>

namespace talvek {

class NodeAddress {
 public:
  NodeAddress() = default;
  NodeAddress(uint16_t zone, uint16_t net, uint16_t node, uint16_t point)
      : Zone(zone), Net(net), Node(node), Point(point) {}

  // Four little-endian words: zone, net, node, point.
  static NodeAddress Decode(const uint8_t* bytes);
  // The same eight bytes read as one little-endian word.
  static NodeAddress FromWord(uint64_t word) {
    return NodeAddress(static_cast<uint16_t>(word), static_cast<uint16_t>(word >> 16),
                       static_cast<uint16_t>(word >> 32), static_cast<uint16_t>(word >> 48));
  }

  uint16_t Zone = 0;
  uint16_t Net = 0;
  uint16_t Node = 0;
  uint16_t Point = 0;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_NODE_ADDRESS_H_
