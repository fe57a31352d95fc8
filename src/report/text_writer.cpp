#include "report/text_writer.h"

#include <algorithm>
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
  // The line ends after the last character written: a left-aligned value at its end gets no
  // fill.
  void End(ReportText& file) {
    file.WriteLine(std::string_view(line_.data(), written_));
    std::memset(line_.data(), ' ', written_);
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

  std::string line_ = std::string(128, ' ');  // blanks after what is written
  size_t cursor_ = 0;                         // the end of the last field
  size_t written_ = 0;                        // the end of its last character
};

// The figures that the text shows, in their order.
template <size_t... kIndex>
void PutFigures(LineComposer& line, const Flow& figures, const Shares& shares,
                std::index_sequence<kIndex...>) {
  const auto put = [&]<size_t kI>(std::integral_constant<size_t, kI>) {
    constexpr FigureColumn kFigure = kFigures[kI];
    if constexpr (!kFigure.in_text) {
      return;
    } else if constexpr (kFigure.share) {
      line.Tenths<*kFigures[kI].text>(ShareOf(kFigure, shares));
    } else {
      line.Number<*kFigures[kI].text>(FigureOf(kFigure, figures));
    }
  };
  (put(std::integral_constant<size_t, kIndex>{}), ...);
}

void PutFigures(LineComposer& line, const Flow& figures, const Shares& shares) {
  PutFigures(line, figures, shares, std::make_index_sequence<kFigures.size()>{});
}

void PutLabel(LineComposer& line, std::string_view name) {
  line.Text<kAreaName>(name);
}
void PutLabel(LineComposer& line, const NodeAddress& address) {
  line.Text<kAddress>(AddressText(address));
}

void WriteTotalLabel(LineComposer& line, int64_t count) {
  line.Number<kRowCount>(count);
  line.Text<kTotalWord>("Total");
}

template <typename Label>
void WriteTable(ReportText& file, std::span<const Column> columns, const StatTable<Label>& table) {
  const Headings headings = HeadingsOf(columns);
  file.WriteLine(headings.titles);
  file.WriteLine(headings.subtitles);
  file.WriteLine(headings.ruler);
  LineComposer line;
  for (const StatRow<Label>& row : table.rows) {
    PutLabel(line, row.label);
    PutFigures(line, row.figures, row.shares);
    line.End(file);
  }
  file.WriteLine(headings.ruler);
  WriteTotalLabel(line, table.total.ActiveCount);
  PutFigures(line, table.total.totals, table.total.shares);
  line.End(file);
  file.WriteLine();
  file.WriteLine();
}

}  // namespace

void WriteStatTable(ReportText& file, const AreaRows& table) {
  WriteTable(file, kAreaColumns, table);
}

void WriteStatTable(ReportText& file, const SystemRows& table) {
  WriteTable(file, kSystemColumns, table);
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
