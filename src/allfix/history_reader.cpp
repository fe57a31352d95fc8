#include "allfix/history_reader.h"

#include "allfix/traffic_record.h"

namespace talvek {
namespace {

constexpr int64_t kIndexEntrySize = 8;

}  // namespace

int64_t HistoryRecordCount(FileSystem& fs, Console& console, const std::string& search_path) {
  DataStream index(fs, console, search_path + "statfile.idx");
  return index.Size() / kIndexEntrySize;
}

void ShowHistoryProgress(Console& console, int64_t i, int64_t count) {
  console.Write("Read history info " + std::to_string(i * 100 / count) + "%\r");
}

void ReadHistory(const HistoryInput& input, DataStream& stream, AreaTable& areas,
                 SystemTable& systems) {
  const int64_t count = HistoryRecordCount(input.fs, input.console, input.search_path);
  TrafficRecord record;
  for (int64_t i = 0; i < count; ++i) {
    record.Load(stream);
    const int64_t address_bytes =
        int64_t{record.DestCount} * static_cast<int64_t>(NodeAddress::kEncodedSize);
    if (input.start <= record.Day && record.Day <= input.stop) {
      systems.AddOrMerge(record.Origin, 1, record.Size, 0, 0);
      const uint8_t* addresses = stream.View(static_cast<size_t>(address_bytes));
      for (uint16_t d = 0; d < record.DestCount; ++d) {
        systems.AddOrMergeEncoded(addresses + d * NodeAddress::kEncodedSize, 0, 0, 1, record.Size);
      }
      areas.AddTraffic(record, input.console);
    } else {
      areas.NoteDateOnly(record);
      stream.Seek(stream.Position() + address_bytes);
    }
    if (i % 256 == 0) ShowHistoryProgress(input.console, i, count);
  }
  input.console.Write("Read history info Complete.\r\n");
}

}  // namespace talvek
