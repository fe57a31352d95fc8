// The links section's rows: for each system, its traffic in each file echo, with the shares of
// the system's own totals.
#ifndef TALVEK_REPORT_LINK_ROWS_H_
#define TALVEK_REPORT_LINK_ROWS_H_

#include <vector>

#include "allfix/area_table.h"
#include "allfix/link_table.h"
#include "allfix/node_address.h"
#include "report/report_rows.h"

namespace talvek {

struct LinkBlock {
  NodeAddress system;
  AreaRows rows;  // the echoes, named as the area table names them
};

// A block for every system with traffic, in address order, its rows in the order of the area
// table, with the totals but without the rows' shares (ShareRows gives them); the names are
// those of the area table, which must outlive the blocks.
std::vector<LinkBlock> LinkBlocksOf(const LinkTable& links, const AreaTable& areas);
// Each row's shares of the table's totals.
void ShareRows(AreaRows& rows);

}  // namespace talvek

#endif  // TALVEK_REPORT_LINK_ROWS_H_
