#include "report/text_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "calendar/date_picture.h"
#include "report/address_text.h"
#include "report/digits.h"
#include "report/figure_columns.h"
#include "report/text_columns.h"

namespace talvek {
namespace {

// The shares from 0.0 to 100.0 as they fill a field of 5: most figures of a table are shares.
constexpr auto kShareTexts = [] {
  std::array<std::array<char, 5>, 1001> texts{};
  for (size_t tenths = 0; tenths < texts.size(); ++tenths) {
    std::array<char, 5>& text = texts[tenths];
    text = {' ', ' ', ' ', '.', static_cast<char>('0' + tenths % 10)};
    size_t whole = tenths / 10;
    for (size_t at = 3; at-- > 0;) {
      text[at] = static_cast<char>('0' + whole % 10);
      whole /= 10;
      if (whole == 0) break;
    }
  }
  return texts;
}();

// One line, field by field, into a buffer of blanks: the fill of a field costs nothing, and
// the buffer is kept from line to line. The columns are constants, so that each field's
// placement is worked out when the program is compiled.
class LineComposer {
 public:
  template <const Column& kColumn>
  void Text(std::string_view text) {
    std::memcpy(Field<kColumn>(text.size()), text.data(), text.size());
  }
  template <const Column& kColumn>
  void Number(int64_t value) {
    static_assert(kColumn.align == Align::kRight, "numbers are right-aligned");
    const uint64_t magnitude = Magnitude(value);
    // A value that fits takes its whole field, the blanks in front of its digits included:
    // they are there already.
    const bool fits = value >= 0 && magnitude < kPowersOfTen[kColumn.width];
    const size_t length = fits ? kColumn.width : DigitCount(magnitude) + (value < 0 ? 1 : 0);
    char* field = Field<kColumn>(length);
    PutDigits64(field + length, magnitude);
    if (value < 0) field[0] = '-';
  }
  // "100.0", "33.3", "0.5": the units digit is always there.
  template <const Column& kColumn>
  void Tenths(TenthsPercentValue value) {
    static_assert(kColumn.align == Align::kRight, "numbers are right-aligned");
    // A share of a total, in the field of a share: as the table has it.
    if constexpr (kColumn.width == kShareTexts[0].size()) {
      if (static_cast<uint32_t>(value) < kShareTexts.size()) [[likely]] {
        std::memcpy(Field<kColumn>(kColumn.width), kShareTexts[value].data(), kColumn.width);
        return;
      }
    }
    const uint32_t magnitude = Magnitude(value);
    const bool fits = value >= 0 && magnitude < kPowersOfTen[kColumn.width - 1];
    const size_t length =
        fits ? kColumn.width : DigitCount(magnitude / 10) + 2 + (value < 0 ? 1 : 0);
    char* field = Field<kColumn>(length);
    field[length - 1] = static_cast<char>('0' + magnitude % 10);
    field[length - 2] = '.';
    PutDigits(field + length - 2, magnitude / 10);
    if (value < 0) field[0] = '-';
  }
  // A size in kilobytes in the largest of k, M, G and T in which it is at least 1, from M up
  // with one decimal, rounded half up; one that rounds to 1024.0 in the next unit: "812k",
  // "5.4M", "21.3T".
  template <const Column& kColumn>
  void Size(int64_t kilobytes) {
    static_assert(kColumn.suffix == 'k', "sizes are kilobytes");
    constexpr uint64_t kStep = 1024;
    if (kilobytes < static_cast<int64_t>(kStep)) {
      Number<kColumn>(kilobytes);
      return;
    }
    static constexpr char kUnits[] = {'M', 'G', 'T'};
    const uint64_t k = static_cast<uint64_t>(kilobytes);
    size_t unit = 0;
    uint64_t divisor = kStep;
    while (unit + 1 < sizeof kUnits && k / divisor >= kStep) {
      divisor *= kStep;
      ++unit;
    }
    // Without overflow: the remainder's tenths are below ten divisors.
    const auto tenths_in = [k](uint64_t d) { return k / d * 10 + (k % d * 10 + d / 2) / d; };
    uint64_t tenths = tenths_in(divisor);
    if (tenths >= kStep * 10 && unit + 1 < sizeof kUnits) {
      divisor *= kStep;
      ++unit;
      tenths = tenths_in(divisor);
    }
    const size_t length = DigitCount(tenths / 10) + 2;
    char* field = Field<kColumn>(length);
    field[length - 1] = static_cast<char>('0' + tenths % 10);
    field[length - 2] = '.';
    PutDigits64(field + length - 2, tenths / 10);
    line_[cursor_ - 1] = kUnits[unit];
  }
  // The line ends after the last character written: a left-aligned value at its end gets no
  // fill.
  void End(ReportText& file) {
    if (written_ + 2 > line_.size()) line_.resize(written_ + 2, ' ');
    std::memcpy(line_.data() + written_, "\r\n", 2);
    file.WriteEndedLine(std::string_view(line_.data(), written_ + 2));
    std::memset(line_.data(), ' ', written_ + 2);
    written_ = 0;
    cursor_ = 0;
  }

 private:
  // Room for length characters in the column's field, at least as wide as length.
  template <const Column& kColumn>
  char* Field(size_t length) {
    const size_t start = cursor_ + kColumn.gap;
    const size_t width = std::max<size_t>(kColumn.width, length);
    const size_t room = width - length;
    cursor_ = start + width;
    if (cursor_ >= line_.size()) [[unlikely]] {
      line_.resize(2 * cursor_, ' ');  // the suffix fits too
    }
    const size_t at = kColumn.align == Align::kLeft    ? start
                      : kColumn.align == Align::kRight ? start + room
                                                       : start + room / 2;
    written_ = at + length;
    if constexpr (kColumn.suffix != 0) {
      line_[cursor_++] = kColumn.suffix;
      written_ = cursor_;
    }
    return line_.data() + at;
  }

  static constexpr size_t kLineSize = 128;
  std::string line_ = std::string(kLineSize, ' ');  // blanks after what is written
  size_t cursor_ = 0;                               // the end of the last field
  size_t written_ = 0;                              // the end of its last character
};

// Where each figure's field starts after a label that fits its own; the last, where the line
// ends.
template <const Column& kLabel>
constexpr std::array<size_t, kFigures.size() + 1> FigureStarts() {
  std::array<size_t, kFigures.size() + 1> starts{};
  size_t cursor = kLabel.gap + kLabel.width;
  for (size_t i = 0; i < kFigures.size(); ++i) {
    if (!kFigures[i].InText()) continue;
    const Column& column = *kFigures[i].text;
    starts[i] = cursor + column.gap;
    cursor = starts[i] + column.width + (column.suffix != 0 ? 1 : 0);
  }
  starts.back() = cursor;
  return starts;
}

// Whether each figure that the text shows fits its field, and each share the table of them.
bool Fits(const Flow& figures, const Shares& shares) {
  const auto fits = [&]<size_t kI>(std::integral_constant<size_t, kI>) {
    constexpr FigureColumn kFigure = kFigures[kI];
    if constexpr (!kFigure.InText()) {
      return true;
    } else if constexpr (kFigure.share) {
      return static_cast<uint32_t>(ShareOf(kFigure, shares)) < kShareTexts.size();
    } else {
      return static_cast<uint64_t>(FigureOf(kFigure, figures)) < kPowersOfTen[kFigure.text->width];
    }
  };
  return [&]<size_t... kI>(std::index_sequence<kI...>) {
    return (fits(std::integral_constant<size_t, kI>{}) && ...);
  }
  (std::make_index_sequence<kFigures.size()>{});
}

// A row of a table, in kilobytes, whose every value fits its field: the fields' places are
// then known when the program is compiled, and it is written where it goes. False, with
// nothing written, when one does not fit.
template <const Column& kLabel>
bool WriteFittingRow(ReportText& file, std::string_view label, const Flow& figures,
                     const Shares& shares) {
  static_assert(kLabel.align == Align::kLeft && kLabel.suffix == 0, "a label as names are");
  constexpr auto kStarts = FigureStarts<kLabel>();
  if (label.size() > kLabel.width || !Fits(figures, shares)) return false;
  char* const line = file.BlankLine(kStarts.back());
  std::memcpy(line + kLabel.gap, label.data(), label.size());
  const auto put = [&]<size_t kI>(std::integral_constant<size_t, kI>) {
    constexpr FigureColumn kFigure = kFigures[kI];
    if constexpr (kFigure.InText()) {
      constexpr Column kColumn = *kFigure.text;
      char* const field = line + kStarts[kI];
      if constexpr (kFigure.share) {
        std::memcpy(field, kShareTexts[ShareOf(kFigure, shares)].data(), kColumn.width);
      } else {
        PutDigits64(field + kColumn.width, static_cast<uint64_t>(FigureOf(kFigure, figures)));
        if constexpr (kColumn.suffix != 0) field[kColumn.width] = kColumn.suffix;
      }
    }
  };
  [&]<size_t... kI>(std::index_sequence<kI...>) {
    (put(std::integral_constant<size_t, kI>{}), ...);
  }
  (std::make_index_sequence<kFigures.size()>{});
  return true;
}

// The figures that the text shows, in their order.
template <SizeUnits kUnits, size_t... kIndex>
void PutFigures(LineComposer& line, const Flow& figures, const Shares& shares,
                std::index_sequence<kIndex...>) {
  const auto put = [&]<size_t kI>(std::integral_constant<size_t, kI>) {
    constexpr FigureColumn kFigure = kFigures[kI];
    if constexpr (!kFigure.InText()) {
      return;
    } else if constexpr (kFigure.share) {
      line.Tenths<*kFigures[kI].text>(ShareOf(kFigure, shares));
    } else if constexpr (kFigure.measure == Measure::kKilobytes && kUnits == SizeUnits::kAuto) {
      line.Size<*kFigures[kI].text>(FigureOf(kFigure, figures));
    } else {
      line.Number<*kFigures[kI].text>(FigureOf(kFigure, figures));
    }
  };
  (put(std::integral_constant<size_t, kIndex>{}), ...);
}

void PutFigures(LineComposer& line, const Flow& figures, const Shares& shares, SizeUnits units) {
  constexpr auto kAll = std::make_index_sequence<kFigures.size()>{};
  if (units == SizeUnits::kAuto) {
    PutFigures<SizeUnits::kAuto>(line, figures, shares, kAll);
  } else {
    PutFigures<SizeUnits::kKilobytes>(line, figures, shares, kAll);
  }
}

void PutLabel(LineComposer& line, std::string_view name) {
  line.Text<kAreaName>(name);
}
void PutLabel(LineComposer& line, const NodeAddress& address) {
  line.Text<kAddress>(AddressText(address));
}

bool WriteFittingRow(ReportText& file, const StatRow<std::string_view>& row) {
  return WriteFittingRow<kAreaName>(file, row.label, row.figures, row.shares);
}
bool WriteFittingRow(ReportText& file, const StatRow<NodeAddress>& row) {
  return WriteFittingRow<kAddress>(file, AddressText(row.label), row.figures, row.shares);
}

// The line of a table cut after its first rows, in its name column: "and 12 more".
template <typename Label>
void PutLeftOut(LineComposer& line, int64_t count) {
  const std::string text = "and " + std::to_string(count) + " more";
  if constexpr (std::is_same_v<Label, NodeAddress>) {
    line.Text<kAddress>(text);
  } else {
    line.Text<kAreaName>(text);
  }
}

void WriteTotalLabel(LineComposer& line, int64_t count) {
  line.Number<kRowCount>(count);
  line.Text<kTotalWord>("Total");
}

// Up to the total line and its line end; row_at(i) gives the i-th of count rows.
template <typename Label, typename RowAt>
void WriteTable(ReportText& file, const Headings& headings, size_t count, RowAt row_at,
                const TotalRow& total, int64_t left_out, SizeUnits units) {
  file.WriteLine(headings.titles);
  file.WriteLine(headings.subtitles);
  file.WriteLine(headings.ruler);
  LineComposer line;
  for (size_t i = 0; i < count; ++i) {
    const StatRow<Label>& row = row_at(i);
    if (units != SizeUnits::kKilobytes || !WriteFittingRow(file, row)) {
      PutLabel(line, row.label);
      PutFigures(line, row.figures, row.shares, units);
      line.End(file);
    }
  }
  if (left_out > 0) {
    PutLeftOut<Label>(line, left_out);
    line.End(file);
  }
  file.WriteLine(headings.ruler);
  WriteTotalLabel(line, total.ActiveCount);
  PutFigures(line, total.totals, total.shares, units);
  line.End(file);
}

template <typename Label>
void WriteTable(ReportText& file, const Headings& headings, const StatTable<Label>& table,
                SizeUnits units) {
  WriteTable<Label>(
      file, headings, table.rows.size(), [&](size_t i) -> const auto& { return table.rows[i]; },
      table.total, table.left_out, units);
}

}  // namespace

void WriteStatTable(ReportText& file, const AreaRows& table, SizeUnits units) {
  WriteTable(file, HeadingsOf(kAreaColumns), table, units);
  file.WriteLine();
  file.WriteLine();
}

void WriteStatTable(ReportText& file, const SystemRows& table, SizeUnits units) {
  WriteTable(file, HeadingsOf(kSystemColumns), table, units);
  file.WriteLine();
  file.WriteLine();
}

void WriteLinks(ReportText& file, const LinkRows& links, SizeUnits units) {
  if (links.blocks.empty()) return;
  const Headings headings = HeadingsOf(kAreaColumns);
  for (const LinkBlock& block : links.blocks) {
    file.WriteLine("System " + std::string(std::string_view(AddressText(block.system))));
    WriteTable<std::string_view>(
        file, headings, block.count, [&](size_t i) { return links.Row(block, block.first + i); },
        block.total, block.left_out, units);
    file.WriteLine();
  }
  // The section ends in two empty lines, as every table does.
  file.WriteLine();
}

void WriteNoTraffic(ReportText& file, const std::vector<NoTrafficRow>& rows) {
  const Headings headings = HeadingsOf(kNoTrafficColumns);
  file.WriteLine("Areas with no traffic");
  file.WriteLine();
  file.WriteLine(headings.titles);
  file.WriteLine(headings.ruler);
  LineComposer line;
  for (const NoTrafficRow& row : rows) {
    line.Text<kAreaName>(row.name);
    if (row.HasImportDates()) {
      line.Text<kFirstImport>(FormatDate("dd-mm-yyyy", row.FirstImport));
      line.Text<kLastImport>(FormatDate("dd-mm-yyyy", row.LastImport));
    } else {
      line.Text<kFirstImport>("n/a");
      line.Text<kLastImport>("n/a");
    }
    line.End(file);
  }
  file.WriteLine(headings.ruler);
  WriteTotalLabel(line, static_cast<int64_t>(rows.size()));
  line.End(file);
  file.WriteLine();
  file.WriteLine();
}

}  // namespace talvek
