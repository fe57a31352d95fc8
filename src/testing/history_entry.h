// Entries of the transfer history for the ALLFIX writer, as the tests write them.
#ifndef TALVEK_TESTING_HISTORY_ENTRY_H_
#define TALVEK_TESTING_HISTORY_ENTRY_H_

#include <string>
#include <utility>
#include <vector>

#include "allfix_writer.h"

namespace talvek {

inline allfix_writer::Address A(const char* text) {
  return *allfix_writer::ParseAddress(text);
}

// The file FILE.ZIP of the area, sent at noon of the day.
inline allfix_writer::HistoryEntry Entry(const std::string& area, allfix_writer::Date date,
                                         uint32_t bytes, allfix_writer::Address origin,
                                         std::vector<allfix_writer::Address> destinations = {}) {
  return {area,       allfix_writer::PackDateTime(date, 12, 0, 0),
          "FILE.ZIP", bytes,
          origin,     std::move(destinations)};
}

inline allfix_writer::HistoryEntry Entry(const std::string& area, allfix_writer::Date date,
                                         uint32_t bytes, const char* origin,
                                         const std::vector<const char*>& destinations = {}) {
  std::vector<allfix_writer::Address> to;
  for (const char* d : destinations) to.push_back(A(d));
  return Entry(area, date, bytes, A(origin), std::move(to));
}

}  // namespace talvek

#endif  // TALVEK_TESTING_HISTORY_ENTRY_H_
