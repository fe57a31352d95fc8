#include "report/packet/echomail_packet.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "calendar/day_number.h"
#include "report/packet/message_parts.h"

namespace talvek {
namespace {

constexpr size_t kPacketHeaderSize = 58;
// No product code has been assigned to this program; 0xFE is the code for such programs.
constexpr uint8_t kProductCode = 0xFE;
constexpr uint16_t kCapabilityType2Plus = 0x0001;

void Put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Set16(std::string& out, size_t offset, uint16_t value) {
  out[offset] = static_cast<char>(value & 0xFF);
  out[offset + 1] = static_cast<char>(value >> 8);
}

// A text field ended by its zero, cut to its longest length.
void PutString(std::string& out, std::string_view text, size_t max_length) {
  out.append(text.substr(0, max_length)).push_back('\0');
}

// The type 2+ header: the three-dimensional fields of type 2 and, after them, the zones and
// points in their own fields. From a point the net field holds -1 and the net goes into the
// auxiliary net, so that a type 2 reader does not take the point for its boss node.
std::string PacketHeader(const EchomailPost& post, const PacketProduct& product,
                         const RunStamp& stamp) {
  std::string h(kPacketHeaderSize, '\0');
  const FidoAddress& from = post.from;
  const FidoAddress& to = post.to;
  Set16(h, 0x00, from.node);
  Set16(h, 0x02, to.node);
  Set16(h, 0x04, static_cast<uint16_t>(stamp.local.date.year));
  Set16(h, 0x06, static_cast<uint16_t>(stamp.local.date.month - 1));
  Set16(h, 0x08, static_cast<uint16_t>(stamp.local.date.day));
  Set16(h, 0x0A, static_cast<uint16_t>(stamp.local.hour));
  Set16(h, 0x0C, static_cast<uint16_t>(stamp.local.minute));
  Set16(h, 0x0E, static_cast<uint16_t>(stamp.local.second));
  Set16(h, 0x12, 2);  // packet type
  Set16(h, 0x14, from.point != 0 ? 0xFFFF : from.net);
  Set16(h, 0x16, to.net);
  h[0x18] = static_cast<char>(kProductCode);
  h[0x19] = static_cast<char>(product.major);
  post.password.copy(&h[0x1A], std::min(post.password.size(), kMaxPasswordLength));
  Set16(h, 0x22, from.zone);
  Set16(h, 0x24, to.zone);
  Set16(h, 0x26, from.point != 0 ? from.net : 0);
  // The capability word's copy is byte-swapped, so that a reader can tell the two apart.
  Set16(h, 0x28, static_cast<uint16_t>(kCapabilityType2Plus << 8));
  h[0x2A] = 0;  // the product code's high byte
  h[0x2B] = static_cast<char>(product.minor);
  Set16(h, 0x2C, kCapabilityType2Plus);
  Set16(h, 0x2E, from.zone);
  Set16(h, 0x30, to.zone);
  Set16(h, 0x32, from.point);
  Set16(h, 0x34, to.point);
  return h;
}

std::string Hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::string OriginLine(const EchomailPost& post) {
  const std::string tail = " (" + FidoAddressText(post.from) + ")";
  const std::string head = " * Origin: ";
  const size_t room = kMaxOriginLineLength > head.size() + tail.size()
                          ? kMaxOriginLineLength - head.size() - tail.size()
                          : 0;
  return head + post.origin.substr(0, room) + tail;
}

// The message text of one part: the area, the kludges, the report's lines, the tear line,
// the origin and the sender's SEEN-BY and PATH, every line ended by CR.
std::string MessageText(const EchomailPost& post, const PacketProduct& product,
                        const RunStamp& stamp, uint32_t serial, std::string_view part) {
  const std::string version(product.version);
  const std::string name(product.name);
  std::string text = "AREA:" + post.area + "\r";
  text += "\x01MSGID: " + FidoAddressText(post.from) + " " + Hex8(serial) + "\r";
  text += "\x01PID: " + name + " " + version + "\r";
  text += "\x01TZUTC: " + UtcOffsetText(stamp.utc_offset_minutes) + "\r";
  text +=
      "\x01"
      "CHRS: IBMPC 2\r";
  // A zero would end the message text early, and the rest would be read as the next message:
  // a name in the report may hold any byte.
  const size_t body = text.size();
  text += part;
  std::replace(text.begin() + static_cast<std::ptrdiff_t>(body), text.end(), '\0', ' ');
  text += "--- " + name + " " + version + "\r";
  text += OriginLine(post) + "\r";
  text += "SEEN-BY: " + NetNodeText(post.from) + "\r";
  text += "\x01PATH: " + NetNodeText(post.from) + "\r";
  return text;
}

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

uint32_t FirstMessageSerial(const RunStamp& stamp) {
  const CivilTime& t = stamp.local;
  const int64_t day = DateToDayNumber(t.date.day, t.date.month, t.date.year);
  const int64_t utc_seconds = day * 86400 + t.hour * 3600 + t.minute * 60 + t.second -
                              int64_t{stamp.utc_offset_minutes} * 60;
  return static_cast<uint32_t>(
      Mix(static_cast<uint64_t>(utc_seconds) ^ (uint64_t{stamp.process_id} << 40)) >> 32);
}

std::string MessageDate(const RunStamp& stamp) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const CivilTime& t = stamp.local;
  char text[32];
  std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", t.date.day % 100,
                kMonths[static_cast<size_t>(t.date.month - 1) % 12], t.date.year % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

std::string UtcOffsetText(int minutes) {
  const int magnitude = minutes < 0 ? -minutes : minutes;
  char text[16];
  std::snprintf(text, sizeof text, "%s%02d%02d", minutes < 0 ? "-" : "", magnitude / 60 % 100,
                magnitude % 60);
  return text;
}

std::string EchomailPacket(const EchomailPost& post, const PacketProduct& product,
                           const RunStamp& stamp, std::string_view report) {
  const std::vector<std::string> parts = SplitIntoParts(report, post.message_size);
  std::string packet = PacketHeader(post, product, stamp);
  const std::string date = MessageDate(stamp);
  const uint32_t first_serial = FirstMessageSerial(stamp);
  for (size_t i = 0; i < parts.size(); ++i) {
    Put16(packet, 2);  // a packed message
    Put16(packet, post.from.node);
    Put16(packet, post.to.node);
    Put16(packet, post.from.net);
    Put16(packet, post.to.net);
    Put16(packet, 0);  // attributes
    Put16(packet, 0);  // cost
    PutString(packet, date, 19);
    PutString(packet, post.to_name, kMaxUserNameLength);
    PutString(packet, post.from_name, kMaxUserNameLength);
    PutString(packet, PartSubject(post.subject, i + 1, parts.size(), kMaxSubjectLength),
              kMaxSubjectLength);
    const std::string text =
        MessageText(post, product, stamp, first_serial + static_cast<uint32_t>(i), parts[i]);
    packet.append(text).push_back('\0');
  }
  Put16(packet, 0);
  return packet;
}

}  // namespace talvek
