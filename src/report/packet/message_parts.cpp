#include "report/packet/message_parts.h"

namespace talvek {

std::vector<std::string> SplitIntoParts(std::string_view report, size_t size) {
  std::vector<std::string> parts;
  std::string current;
  auto finish = [&] {
    parts.push_back(std::move(current));
    current.clear();
  };
  while (!report.empty()) {
    size_t end = report.find('\n');
    std::string_view line = report.substr(0, end);
    report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() + 1 > size) {
      if (!current.empty()) finish();
      while (line.size() + 1 > size) {
        current.append(line.substr(0, size - 1)).push_back('\r');
        finish();
        line.remove_prefix(size - 1);
      }
    } else if (current.size() + line.size() + 1 > size) {
      finish();
    }
    current.append(line).push_back('\r');
  }
  if (!current.empty() || parts.empty()) finish();
  return parts;
}

std::string PartSubject(std::string_view subject, size_t part, size_t parts, size_t max_length) {
  const std::string number =
      parts > 1 ? " (" + std::to_string(part) + "/" + std::to_string(parts) + ")" : std::string();
  const size_t room = number.size() < max_length ? max_length - number.size() : 0;
  return std::string(subject.substr(0, room)) + number;
}

}  // namespace talvek
