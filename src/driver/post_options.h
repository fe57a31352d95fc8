// The options that post the report into an echo: read from the command line, checked, and
// completed from the environment and the defaults.
#ifndef TALVEK_DRIVER_POST_OPTIONS_H_
#define TALVEK_DRIVER_POST_OPTIONS_H_

#include <optional>
#include <string>

#include "base/environment.h"
#include "base/file_system.h"
#include "report/packet/echomail_packet.h"

namespace talvek {

// The values as typed, the last one of each option.
struct PostOptions {
  std::optional<std::string> dir;
  std::optional<std::string> area;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> from_name;
  std::optional<std::string> to_name;
  std::optional<std::string> subject;
  std::optional<std::string> origin;
  std::optional<std::string> password;
  std::optional<std::string> message_size;
  std::string first_given;  // the name of the first post option on the command line
};

// What a post needs: the packet's folder and its message settings. An empty subject stands
// for the default, which names the report's interval.
struct PostRequest {
  std::string dir;
  EchomailPost post;
};

// The variable that holds the packet password, so that it need not stand on a command line.
inline constexpr const char* kPasswordVariable = "TALVEK_PKT_PASSWORD";

struct OptionUse;
struct ParameterResult;
struct RunOptions;

// Keeps the value of the post option that use.param names ("--post-dir", "--from=...").
ParameterResult SetPostOption(const OptionUse& use, RunOptions& options);

// Checks the options given; none when no post is asked for. Otherwise the error line's text,
// which never shows a password.
std::optional<PostRequest> CheckPostOptions(const PostOptions& options, const Environment& env,
                                            FileSystem& fs, std::string& error);

}  // namespace talvek

#endif  // TALVEK_DRIVER_POST_OPTIONS_H_
