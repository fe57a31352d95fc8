// Posts the text report into an echo: a new packet in the folder a tosser reads.
#ifndef TALVEK_DRIVER_REPORT_POST_H_
#define TALVEK_DRIVER_REPORT_POST_H_

#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/console.h"
#include "base/file_system.h"
#include "calendar/day_number.h"
#include "driver/post_options.h"

namespace talvek {

// "File echo traffic DD-MM-YYYY - DD-MM-YYYY".
std::string DefaultSubject(DayNumber start, DayNumber stop);

// The packet's name for a publication attempt: 8 hexadecimal digits and ".pkt".
std::string PacketName(uint32_t seed, unsigned attempt);

// Publishes the packet whole, or ends the program with nothing left in the folder.
void PostReport(FileSystem& fs, Console& console, const Clock& clock, const PostRequest& request,
                DayNumber start, DayNumber stop, std::string_view report);

}  // namespace talvek

#endif  // TALVEK_DRIVER_REPORT_POST_H_
