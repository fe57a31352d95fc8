// The figures the tables count: files, their kilobytes and their bytes, in and out.
#ifndef TALVEK_ALLFIX_TRAFFIC_H_
#define TALVEK_ALLFIX_TRAFFIC_H_

#include <cstdint>

namespace talvek {

struct Traffic {
  int64_t count = 0;      // files, or copies of files
  int64_t kilobytes = 0;  // rounded file by file
  int64_t bytes = 0;      // the files' exact sizes

  // One file of that size: whole kilobytes of 1024 bytes, halves rounded up.
  static Traffic OfFile(uint32_t size) { return {1, (int64_t{size} + 512) >> 10, size}; }

  Traffic& operator+=(const Traffic& other) {
    count += other.count;
    kilobytes += other.kilobytes;
    bytes += other.bytes;
    return *this;
  }
  // The same files n times over: one copy for each of n destinations.
  Traffic Times(int64_t n) const { return {count * n, kilobytes * n, bytes * n}; }
  bool operator==(const Traffic&) const = default;
};

// An area's or a system's traffic both ways. Exports lie first: an entry touches one side of a
// system, and most often that of a destination.
struct Flow {
  Traffic exports;  // copies sent to the systems
  Traffic imports;  // files received

  // Imports first, as the report shows them.
  static Flow Of(const Traffic& imports, const Traffic& exports) { return {exports, imports}; }

  Flow& operator+=(const Flow& other) {
    exports += other.exports;
    imports += other.imports;
    return *this;
  }
  bool HasTraffic() const { return imports.count != 0 || exports.count != 0; }
  bool operator==(const Flow&) const = default;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_TRAFFIC_H_
