#include "driver/report_post.h"

#include <cstdio>

#include "base/program_exit.h"
#include "base/version.h"
#include "report/packet/message_parts.h"

namespace talvek {
namespace {

std::string DateText(DayNumber n) {
  int day = 0;
  int month = 0;
  int year = 0;
  DayNumberToDate(n, day, month, year);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", day % 100, month % 100, year % 10000);
  return text;
}

PacketProduct Product() {
  constexpr std::string_view version = TALVEK_VERSION;
  const size_t dot = version.find('.');
  const auto number = [](std::string_view digits) {
    unsigned n = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') break;
      n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return static_cast<uint8_t>(n > 255 ? 255 : n);
  };
  return {"TALVEK", version, number(version.substr(0, dot)),
          dot == std::string_view::npos ? uint8_t{0} : number(version.substr(dot + 1))};
}

}  // namespace

std::string DefaultSubject(DayNumber start, DayNumber stop) {
  return "File echo traffic " + DateText(start) + " - " + DateText(stop);
}

std::string PacketName(uint32_t seed, unsigned attempt) {
  char name[16];
  std::snprintf(name, sizeof name, "%08x.pkt", seed + attempt);
  return name;
}

void PostReport(FileSystem& fs, Console& console, const Clock& clock, const PostRequest& request,
                DayNumber start, DayNumber stop, std::string_view report) {
  EchomailPost post = request.post;
  if (post.subject.empty()) post.subject = DefaultSubject(start, stop);
  const RunStamp stamp = clock.Stamp();
  const std::string packet = EchomailPacket(post, Product(), stamp, report);
  // Named apart from the serials, so that a name's digits are no message's.
  const uint32_t seed = ~FirstMessageSerial(stamp);
  std::string name;
  const int error = fs.PublishNew(
      request.dir, packet, [seed](unsigned attempt) { return PacketName(seed, attempt); }, name);
  if (error != 0) {
    Fatal(console, "Can't write packet file. Error=" + std::to_string(error),
          {request.dir, fs.ErrorText(error)}, kExitIoError);
  }
  const size_t parts = SplitIntoParts(report, post.message_size).size();
  console.StatusLine("Posted to " + post.area + " in " + name + ": " + std::to_string(parts) +
                     (parts == 1 ? " message." : " messages."));
}

}  // namespace talvek
