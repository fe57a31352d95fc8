// A report as echomail in a FidoNet packet: a type 2+ packet header, one packed message per
// part of the report, and the closing zero word.
#ifndef TALVEK_REPORT_PACKET_ECHOMAIL_PACKET_H_
#define TALVEK_REPORT_PACKET_ECHOMAIL_PACKET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "report/packet/fido_address.h"

namespace talvek {

// The longest names and subject of a packed message, without their terminating zero.
inline constexpr size_t kMaxUserNameLength = 35;
inline constexpr size_t kMaxSubjectLength = 71;
inline constexpr size_t kMaxPasswordLength = 8;
// The longest origin line, " * Origin: TEXT (ADDRESS)".
inline constexpr size_t kMaxOriginLineLength = 79;

struct EchomailPost {
  std::string area;
  FidoAddress from;
  FidoAddress to;  // the packet's destination
  std::string from_name;
  std::string to_name;
  std::string subject;  // of the whole report; the parts add their numbers
  std::string origin;   // cut to fit the origin line
  std::string password;
  size_t message_size = 16000;  // the most bytes of the report's text in one message
};

// The program that writes the packet, as the header and the tear line name it.
struct PacketProduct {
  std::string_view name;     // "TALVEK"
  std::string_view version;  // "1.10"
  uint8_t major = 0;
  uint8_t minor = 0;
};

// The serial of the MSGID of the run's first message; the others count on from it. It mixes
// the moment and the process, so that runs in the same second differ.
uint32_t FirstMessageSerial(const RunStamp& stamp);

// "DD Mon YY  HH:MM:SS", the date field of a packed message.
std::string MessageDate(const RunStamp& stamp);

// "0100", "-0500": the local time's offset from UTC as a TZUTC kludge gives it.
std::string UtcOffsetText(int minutes);

// The packet's bytes; the report's lines are CR LF or LF ended, its bytes those of code page 437,
// a zero byte sent as a space.
std::string EchomailPacket(const EchomailPost& post, const PacketProduct& product,
                           const RunStamp& stamp, std::string_view report);

}  // namespace talvek

#endif  // TALVEK_REPORT_PACKET_ECHOMAIL_PACKET_H_
