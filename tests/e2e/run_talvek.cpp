#include "run_talvek.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/target_traits.h"
#include "driver/build_info.h"

namespace talvek {
namespace {

// "2026-12-22T13:36:24Z" from "22-12-2026 13:36:24".
std::string IsoTime(std::string_view t) {
  return std::string(t.substr(6, 4)) + "-" + std::string(t.substr(3, 2)) + "-" +
         std::string(t.substr(0, 2)) + "T" + std::string(t.substr(11)) + "Z";
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string NativePath(const std::string& path) {
  return std::filesystem::absolute(path).make_preferred().string();
}

std::string Expected(const std::string& name) {
  std::string text = ReadFileBytes(std::string(TALVEK_E2E_CASES) + "/" + name);
  EXPECT_FALSE(text.empty()) << name;
  const std::pair<std::string, std::string> constants[] = {
      {"@TAG@", std::string(Traits().version_tag)},
      {"@ATTRIBUTION@", std::string(Attribution())},
      {"@BUILDTIME@", std::string(BuildTime())},
      {"@BUILDTIME_ISO@", IsoTime(BuildTime())},
  };
  for (const auto& [key, value] : constants) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      text.replace(at, key.size(), value);
      at += value.size();
    }
  }
  return text;
}

std::string ReportArg(const std::string& path) {
  return !path.empty() && path[0] == '/' ? "-" + path : path;
}

std::string ConsoleLines(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines += Traits().console_line_end;
    } else {
      lines += c;
    }
  }
  return lines;
}

RunResult RunTalvek(const std::vector<std::string>& args, const ChildOptions& options) {
  return RunProgram(TALVEK_BINARY, args, options);
}

}  // namespace talvek
