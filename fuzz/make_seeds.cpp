// Writes the seed corpora of the fuzz targets, made with the ALLFIX writer.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "allfix_writer.h"

namespace aw = allfix_writer;

namespace {

// Lowest byte first, as FuzzInput::Word32 reads it back: 138792 is 0x00021E28 and becomes 28 1E 02
// 00.
std::string Word32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Makes only the last directory of the path, so the root must exist before the first call. A
// directory that is already there does no harm.
void Put(const std::string& dir, const std::string& name, const std::string& bytes) {
  ::mkdir(dir.c_str(), 0777);
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

// The addresses are dereferenced unchecked, so each literal passed here must be one that
// ParseAddress accepts.
aw::HistoryEntry Entry(const char* area, aw::Date date, uint32_t bytes, const char* origin,
                       std::vector<const char*> destinations) {
  aw::HistoryEntry e;
  e.area = area;
  e.date_time = aw::PackDateTime(date, 10, 20, 30);
  e.file = "FILE0001.ZIP";
  e.size_bytes = bytes;
  e.origin = *aw::ParseAddress(origin);
  for (const char* d : destinations) e.destinations.push_back(*aw::ParseAddress(d));
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "corpus";
  ::mkdir(root.c_str(), 0777);
  // Holds a duplicate, an empty name, one over twelve characters and two that differ only in case,
  // to exercise the table's order and length rules.
  const std::vector<std::string> names = {
      "NEWFILES", "FIDONEWS", "", "NEWFILES", "A_NAME_LONGER_THAN_TWELVE", "abc", "ABC"};
  // Covers an entry without destinations, the largest size and address values, and a destination
  // listed twice, which the history fuzzer's model credits twice.
  const std::vector<aw::HistoryEntry> entries = {
      Entry("NEWFILES", {14, 10, 1994}, 10240, "1:234/56", {"1:234/56.7", "1:234/57"}),
      Entry("FIDONEWS", {1, 1, 1995}, 511, "2:5020/100", {}),
      Entry("UNKNOWN", {20, 10, 1994}, 0xFFFFFFFF, "65535:65535/65535.65535", {"1:234/56"}),
      Entry("A", {1, 1, 1990}, 512, "1:1/1", {"1:1/2", "1:1/2", "1:1/3"}),
  };
  const std::string history = aw::EncodeHistory(entries);
  const std::string index = aw::EncodeIndex(entries);
  const std::string dir = root + "/";

  int n = 0;
  for (int record_size : {aw::kRecord431, aw::kRecord431Os2, aw::kRecord430}) {
    for (char target = 0; target < 5; ++target) {
      Put(dir + "area_list", "seed" + std::to_string(n++),
          std::string(1, target) + aw::EncodeAreaList(names, record_size));
    }
  }
  Put(dir + "area_list", "empty", std::string(1, '\3'));
  Put(dir + "area_list", "odd", std::string(1, '\3') + std::string(2465, 'x'));

  const uint32_t start = 138792 + 5400;  // in 1994
  // The order is that of the history fuzzer: index size, first day, last day, history. Both days
  // are below 200000, so its modulo leaves them unchanged.
  Put(dir + "history", "all",
      Word32(static_cast<uint32_t>(index.size())) + Word32(138792) + Word32(175316) + history);
  Put(dir + "history", "october",
      Word32(static_cast<uint32_t>(index.size())) + Word32(start) + Word32(start + 400) + history);
  Put(dir + "history", "short",
      Word32(8 * 9) + Word32(138792) + Word32(175316) + history.substr(0, 70));
  // Lists that differ only in their last destination, and one-destination lists that change:
  // a reader that compared a list without its last destination would credit the wrong system.
  const std::vector<aw::HistoryEntry> lists = {
      Entry("A", {1, 1, 1995}, 1024, "1:1/1", {"1:1/10", "1:1/11"}),
      Entry("A", {1, 1, 1995}, 1024, "1:1/1", {"1:1/10", "1:1/12"}),
      Entry("NEWFILES", {1, 1, 1995}, 1024, "1:1/1", {"1:1/13"}),
      Entry("NEWFILES", {1, 1, 1995}, 1024, "1:1/1", {"1:1/14"}),
  };
  Put(dir + "history", "lists",
      Word32(static_cast<uint32_t>(aw::EncodeIndex(lists).size())) + Word32(138792) +
          Word32(175316) + aw::EncodeHistory(lists));
  // The high half of the first word: bit 0 maps the file, bit 1 reads it through a small buffer
  // (here of 61 bytes, so that entries cross its end).
  for (uint32_t shape : {1u, 2u | (60u << 2)}) {
    // The index size must fit in 16 bits, or it would run into the shape. Neither shape sets bit
    // 15, so both seeds read without links.
    Put(dir + "history", "shape" + std::to_string(shape),
        Word32(static_cast<uint32_t>(index.size()) | shape << 16) + Word32(138792) +
            Word32(175316) + history);
  }

  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs, where a plain literal would end at the first. A leading
  // NUL makes the ALLFIX value empty. The last string is split before 14-10-94 because \0 followed
  // by 14 would be read as one octal escape.
  const std::string lines[] = {
      "/srv/allfix\0/D14-10-94,31-10-94\0-Pdata\0report.txt"s,
      "\0/Dcw\0/O\0/var/log/fido/talvek.rep\0--json"s,
      "C:\\ALLFIX\0/PC:\\FIX\0/D14-10-1994,31-10-1994\0--help"s,
      "\0/Dxx\0?"s,
      "\0dd-mm-yy\0nnn d, yyyy (www)\0"
      "14-10-94\0/D01/12/26,21/12/26\0--version"s,
  };
  n = 0;
  for (const std::string& line : lines) {
    // The four bytes ahead of the text are target 3 and the clock: 1 + 15, 1 + 5 and 1980 + 32
    // give 16-6-2012.
    Put(dir + "command_line", "seed" + std::to_string(n++), "\3\x0F\x05\x20"s + line);
  }

  n = 0;
  const std::string areas = aw::EncodeAreaList({"NEWFILES", "FIDONEWS", "A", "QUIET"}, 2535);
  // In the whole run 0x80 puts an old report in place, 0x40 limits writing, 0x20 names the report
  // and 0x10 adds /O. The target comes from the entire byte modulo their number, so these bits
  // shift it too.
  for (uint8_t flags : {0x03, 0x23, 0xA3, 0xE3, 0xB3, 0x00, 0x04}) {
    // The interval's high bit asks for the JSON report where the target has it.
    for (uint8_t interval : {0x00, 0x02, 0x04, 0x81}) {
      // The area list and the index carry a length because the fuzzer takes them with Piece(); the
      // history needs none, being the rest.
      Put(dir + "whole_run", "seed" + std::to_string(n++),
          std::string(1, static_cast<char>(flags)) + std::string(1, static_cast<char>(interval)) +
              Word32(static_cast<uint32_t>(areas.size())) + areas +
              Word32(static_cast<uint32_t>(index.size())) + index + history);
    }
  }
  std::printf("seeds written to %s\n", root.c_str());
  return 0;
}
