// The program's first console line, as the traits in force and the build make it.
#ifndef TALVEK_TESTING_BANNER_H_
#define TALVEK_TESTING_BANNER_H_

#include <string>
#include <string_view>

#include "base/target_traits.h"
#include "driver/build_info.h"

namespace talvek {

// Ended as the target's console ends it unless told otherwise.
inline std::string Banner(std::string_view end = Traits().console_line_end) {
  return "TALVEK v." + std::string(Traits().version_tag) + " " + std::string(Attribution()) +
         std::string(end);
}

}  // namespace talvek

#endif  // TALVEK_TESTING_BANNER_H_
