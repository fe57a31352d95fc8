// Constants fixed when the program is built.
#ifndef TALVEK_DRIVER_BUILD_INFO_H_
#define TALVEK_DRIVER_BUILD_INFO_H_

#include <string_view>

namespace talvek {

// Printed after the version in the banner and in the report trailer.
std::string_view Attribution();
// The build's UTC time as dd-mm-yyyy hh:mm:ss.
std::string_view BuildTime();

}  // namespace talvek

#endif  // TALVEK_DRIVER_BUILD_INFO_H_
