// The links section's rows: for each system, its traffic in each file echo, with the shares of
// the system's own totals. A hub's links have many more rows than all its other tables, so a
// row is only its echo and the two records of its pair in the links table, read when it is
// written.
#ifndef TALVEK_REPORT_LINK_ROWS_H_
#define TALVEK_REPORT_LINK_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "allfix/area_table.h"
#include "allfix/link_table.h"
#include "allfix/node_address.h"
#include "allfix/system_table.h"
#include "report/report_rows.h"

namespace talvek {

// A pair's records by their index in the table's imports and exports, kNone where it has no
// such side, and its echo.
struct LinkRow {
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t import = kNone;
  uint32_t exported = kNone;
  uint32_t area = 0;  // the echo's place in the area table
};

struct LinkBlock {
  NodeAddress system;
  size_t first = 0;      // its rows in LinkRows::rows
  size_t count = 0;      // those shown
  TotalRow total;        // of every row of the block, those left out too
  int64_t left_out = 0;  // the rows after the first N, when only N are shown
};

// The links table must outlive the rows; the names are those of the area table, which must
// outlive them too.
class LinkRows {
 public:
  // A block for every system with traffic, in address order, its rows in the order of the
  // area table, with its totals.
  LinkRows(const LinkTable& links, const AreaTable& areas, const SystemTable& systems);

  Flow FiguresOf(const LinkRow& row) const;
  // The block's row-th row (of rows, not of the block) with its shares of the block's totals.
  StatRow<std::string_view> Row(const LinkBlock& block, size_t row) const;

  std::vector<LinkBlock> blocks;
  // Block after block; a block leaves a row unused after it for each pair with both sides.
  std::vector<LinkRow> rows;

 private:
  // Asks for the records of a row further on.
  void ReadAhead(size_t row) const;

  const LinkTable* links_;
  std::vector<std::string_view> names_;  // of the echoes, by their place
};

}  // namespace talvek

#endif  // TALVEK_REPORT_LINK_ROWS_H_
