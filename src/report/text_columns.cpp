#include "report/text_columns.h"

#include <algorithm>

namespace talvek {
namespace {

// Puts text into line at its place in a field; the line grows with blanks as needed.
void Place(std::string& line, size_t start, size_t width, Align align, std::string_view text) {
  if (text.empty()) return;
  const size_t room = width > text.size() ? width - text.size() : 0;
  const size_t at = align == Align::kLeft    ? start
                    : align == Align::kRight ? start + room
                                             : start + room / 2;
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

}  // namespace

Headings HeadingsOf(std::span<const Column> columns) {
  Headings headings;
  size_t end = 0;
  for (const Column& column : columns) {
    const size_t start = end + column.gap;
    Place(headings.titles, start, column.width, Align::kLeft, column.title);
    Place(headings.subtitles, start, column.width, column.subtitle_align, column.subtitle);
    end = start + column.width + (column.suffix != 0 ? 1 : 0);
  }
  headings.ruler.assign(std::max({end, headings.titles.size(), headings.subtitles.size()}), '-');
  return headings;
}

}  // namespace talvek
