#include "driver/post_options.h"

#include <array>
#include <string_view>

#include "driver/command_line.h"
#include "driver/option_table.h"

namespace talvek {
namespace {

constexpr size_t kMinMessageSize = 2000;
constexpr size_t kMaxMessageSize = 1000000;

struct PostOption {
  std::string_view name;
  std::optional<std::string> PostOptions::*value;
};

// The option table names the same options.
constexpr std::array<PostOption, 10> kPostOptions = {{
    {"post-dir", &PostOptions::dir},
    {"post-area", &PostOptions::area},
    {"from", &PostOptions::from},
    {"post-to", &PostOptions::to},
    {"from-name", &PostOptions::from_name},
    {"to-name", &PostOptions::to_name},
    {"subject", &PostOptions::subject},
    {"origin", &PostOptions::origin},
    {"password", &PostOptions::password},
    {"message-size", &PostOptions::message_size},
}};

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// An echo tag: printable ASCII without spaces.
bool IsAreaTag(std::string_view tag) {
  if (tag.empty()) return false;
  for (const char c : tag) {
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

std::optional<size_t> ReadSize(std::string_view text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n;
}

// A name of a packed message: 1 to 35 characters, none of them control characters.
bool IsName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxUserNameLength && !HasControlCharacter(name);
}

}  // namespace

ParameterResult SetPostOption(const OptionUse& use, RunOptions& options) {
  std::string_view name = use.param;
  name.remove_prefix(2);  // "--"
  name = name.substr(0, name.find('='));
  for (const PostOption& option : kPostOptions) {
    if (option.name != name) continue;
    options.post.*option.value = use.value;
    if (options.post.first_given.empty()) options.post.first_given = "--" + std::string(name);
  }
  return {};
}

std::optional<PostRequest> CheckPostOptions(const PostOptions& options, const Environment& env,
                                            FileSystem& fs, std::string& error) {
  error.clear();
  if (!options.dir) {
    if (!options.first_given.empty()) error = options.first_given + " needs --post-dir";
    return std::nullopt;
  }
  PostRequest request;
  EchomailPost& post = request.post;
  request.dir = *options.dir;
  if (request.dir.empty() || !fs.IsDirectory(request.dir)) {
    error = "--post-dir " + request.dir + ": no such directory";
    return std::nullopt;
  }
  if (!options.area) {
    error = "--post-area is needed with --post-dir";
  } else if (!IsAreaTag(*options.area)) {
    error = "--post-area " + *options.area + ": an echo tag is printable, without spaces";
  } else if (!options.from) {
    error = "--from is needed with --post-dir";
  }
  if (!error.empty()) return std::nullopt;
  post.area = *options.area;
  const std::optional<FidoAddress> from = ParseFidoAddress(*options.from);
  const std::optional<FidoAddress> to = options.to ? ParseFidoAddress(*options.to) : from;
  if (!from) {
    error = "--from " + *options.from + ": no address zone:net/node[.point]";
    return std::nullopt;
  }
  if (!to) {
    error = "--post-to " + *options.to + ": no address zone:net/node[.point]";
    return std::nullopt;
  }
  post.from = *from;
  post.to = *to;
  post.from_name = options.from_name.value_or("TALVEK");
  post.to_name = options.to_name.value_or("All");
  post.subject = options.subject.value_or("");
  post.origin = options.origin.value_or("TALVEK file echo statistics");
  if (!IsName(post.from_name)) {
    error = "--from-name: 1 to 35 characters";
  } else if (!IsName(post.to_name)) {
    error = "--to-name: 1 to 35 characters";
  } else if (options.subject && (post.subject.empty() || HasControlCharacter(post.subject))) {
    error = "--subject: a line of text";
  } else if (post.origin.empty() || HasControlCharacter(post.origin)) {
    error = "--origin: a line of text";
  }
  if (!error.empty()) return std::nullopt;
  // The password is named in the error, never shown.
  post.password = options.password ? *options.password : env.Get(kPasswordVariable);
  if (post.password.size() > kMaxPasswordLength || HasControlCharacter(post.password)) {
    error = std::string(options.password ? "--password" : kPasswordVariable) +
            ": at most 8 characters, none of them control characters";
    return std::nullopt;
  }
  if (options.message_size) {
    const std::optional<size_t> size = ReadSize(*options.message_size);
    if (!size || *size < kMinMessageSize || *size > kMaxMessageSize) {
      error = "--message-size " + *options.message_size + ": a number of bytes from " +
              std::to_string(kMinMessageSize) + " to " + std::to_string(kMaxMessageSize);
      return std::nullopt;
    }
    post.message_size = *size;
  }
  return request;
}

}  // namespace talvek
