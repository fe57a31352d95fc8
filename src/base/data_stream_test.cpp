#include "base/data_stream.h"

#include <gtest/gtest.h>

#include "base/program_exit.h"
#include "base/target_traits.h"
#include "testing/exit_code.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

namespace talvek {
namespace {

class DataStreamTest : public ::testing::Test {
 protected:
  // The Linux console, whatever the build's target; tests of other targets switch.
  const ScopedTraits linux_traits_{*FindTarget("Linux")};
  MemoryFileSystem fs_;
  StringConsole console_;
};

TEST_F(DataStreamTest, ReadsAcrossBufferBoundariesAndSeeks) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i % 251);
  fs_.files["/F"] = bytes;
  DataStream stream(fs_, console_, "/F", 64);
  EXPECT_EQ(stream.Size(), 10000);
  std::string got(100, '\0');
  stream.Read(got.data(), 100);
  EXPECT_EQ(got, bytes.substr(0, 100));
  stream.Seek(5000);
  stream.Read(got.data(), 100);
  EXPECT_EQ(got, bytes.substr(5000, 100));
  stream.Seek(10);  // backwards
  stream.Read(got.data(), 100);
  EXPECT_EQ(got, bytes.substr(10, 100));
  EXPECT_EQ(stream.Position(), 110);
  stream.Seek(9900);
  stream.Read(got.data(), 100);
  EXPECT_EQ(got, bytes.substr(9900));
  EXPECT_EQ(console_.text(), "");
}

TEST_F(DataStreamTest, MappedWindowsGiveTheBytesThatReadsGive) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i % 253);
  fs_.files["/F"] = bytes;
  for (bool mappable : {false, true}) {
    SCOPED_TRACE(mappable);
    fs_.mappable = mappable;
    fs_.maps = 0;
    DataStream stream(fs_, console_, "/F", 100, DataStream::kWindowAlignment);
    auto view = [&](int64_t at, size_t count) {
      stream.Seek(at);
      const uint8_t* p = stream.View(count);
      EXPECT_EQ(stream.Position(), at + static_cast<int64_t>(count));
      return std::string(reinterpret_cast<const char*>(p), count);
    };
    EXPECT_EQ(view(10, 50), bytes.substr(10, 50));
    EXPECT_EQ(view(65530, 20), bytes.substr(65530, 20));          // across the end of a window
    EXPECT_EQ(view(70000, 100000), bytes.substr(70000, 100000));  // longer than a window
    EXPECT_EQ(view(5, 10), bytes.substr(5, 10));                  // backwards
    EXPECT_EQ(view(299990, 10), bytes.substr(299990));
    size_t buffered = 0;
    stream.Seek(131072 + 7);
    stream.View(1);
    const uint8_t* rest = stream.Buffered(buffered);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest), 10), bytes.substr(131080, 10));
    EXPECT_EQ(buffered, mappable ? 65536u - 8 : 99u);
    std::string got(200000, '\0');
    stream.Seek(1000);
    stream.Read(got.data(), got.size());
    EXPECT_EQ(got, bytes.substr(1000, 200000));
    EXPECT_EQ(fs_.maps > 0, mappable);
    EXPECT_EQ(ExitCodeOf([&] { view(299995, 10); }), kExitIoError);
    EXPECT_EQ(console_.text(),
              "Error in stream. Code: -3 Info: 0\ntalvek: /F: unexpected end of file\n");
    console_.Clear();
  }
}

TEST_F(DataStreamTest, AWindowMovesOnWhereAReaderWantsMoreThanIsLeftInIt) {
  constexpr size_t kWindow = 4 * DataStream::kWindowAlignment;
  constexpr size_t kWanted = 100000;
  constexpr int64_t kSize = 5 * kWindow + 1000;
  std::string bytes;
  for (int64_t i = 0; i < kSize; ++i) bytes += static_cast<char>(i % 249);
  fs_.files["/F"] = bytes;
  fs_.mappable = true;
  DataStream stream(fs_, console_, "/F", 100, kWindow);
  stream.View(1);
  // In the order read: where, the bytes then given, whether the window would move on again,
  // and the windows mapped so far.
  const struct {
    int64_t at;
    size_t count;
    bool moves;
    int maps;
  } steps[] = {
      {10, kWindow - 10, true, 1},
      {200000, kWindow - (200000 - 3 * 65536), true, 2},  // 62,144 left: the window moves
      {200000 + 150000, kWindow - 150000 - 3392, true, 2},
      {100, kWindow - 100, true, 3},     // backwards
      {kSize - 50000, 50000, false, 4},  // the last window, shorter than the others
      {kSize - 10, 10, false, 4},
      {kSize, 0, false, 4},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    stream.Seek(step.at);
    size_t count = 0;
    bool moves = false;
    const uint8_t* p = stream.BufferedAhead(kWanted, count, moves);
    EXPECT_EQ(count, step.count);
    EXPECT_EQ(moves, step.moves);
    EXPECT_EQ(fs_.maps, step.maps);
    EXPECT_EQ(stream.Position(), step.at);
    if (count > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), count),
                bytes.substr(static_cast<size_t>(step.at), count));
    }
  }
  // Without windows, or with windows too small to move for the reader, what is buffered.
  for (const bool mappable : {false, true}) {
    fs_.mappable = mappable;
    DataStream small(fs_, console_, "/F", 100, mappable ? 2 * kWanted - 1 : kWindow);
    small.View(1);
    size_t count = 0;
    bool moves = true;
    small.BufferedAhead(kWanted, count, moves);
    EXPECT_EQ(count, mappable ? 2 * kWanted - 2 : 99u);
    EXPECT_FALSE(moves);
  }
  // A file cut short since it was mapped: nothing at the position, and the read fails there.
  fs_.mappable = true;
  DataStream cut(fs_, console_, "/F", 100, kWindow);
  cut.View(1);
  fs_.files["/F"].resize(kWindow / 2);
  cut.Seek(kWindow - 10);
  size_t count = 1;
  bool moves = true;
  cut.BufferedAhead(kWanted, count, moves);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(moves);
  EXPECT_EQ(ExitCodeOf([&] { cut.View(1); }), kExitIoError);
  EXPECT_EQ(console_.text(),
            "Error in stream. Code: -3 Info: 0\ntalvek: /F: unexpected end of file\n");
}

TEST_F(DataStreamTest, FailuresEndTheProgramWithTheStreamErrorLine) {
  fs_.files["/F"] = std::string(100, 'x');
  char buffer[64];
  struct Case {
    const char* what;
    std::function<void()> action;
    const char* line;
    const char* detail;  // where errors are explained
  };
  const Case cases[] = {
      {"missing file", [&] { DataStream(fs_, console_, "/G"); },
       "Error in stream. Code: -2 Info: 2", "talvek: /G: No such file or directory"},
      {"read past the end",
       [&] {
         DataStream s(fs_, console_, "/F");
         s.Seek(90);
         s.Read(buffer, 20);
       },
       "Error in stream. Code: -3 Info: 0", "talvek: /F: unexpected end of file"},
      {"seek past the end",
       [&] {
         DataStream s(fs_, console_, "/F");
         s.Seek(1000);
         s.Read(buffer, 1);
       },
       "Error in stream. Code: -3 Info: 0", "talvek: /F: unexpected end of file"},
      {"read error",
       [&] {
         fs_.read_error_at = 50;
         DataStream s(fs_, console_, "/F", 16);
         s.Read(buffer, 40);
         s.Read(buffer, 20);
       },
       "Error in stream. Code: -1 Info: 5", "talvek: /F: Input/output error"},
      {"size query fails",
       [&] {
         fs_.data_size_error = 13;
         DataStream(fs_, console_, "/F").Size();
       },
       "Error in stream. Code: -1 Info: 13", "talvek: /F: Permission denied"},
  };
  // Where each target writes the lines, how they end, and whether the file and the reason
  // follow.
  const struct {
    const char* target;
    bool on_stderr;
    const char* end;
    bool detail;
  } targets[] = {
      {"DOS", false, "\r\n", false}, {"Linux", true, "\n", true}, {"Win32", true, "\r\n", true}};
  for (const auto& t : targets) {
    const ScopedTraits traits(*FindTarget(t.target));
    for (const Case& c : cases) {
      console_.Clear();
      fs_.read_error_at = -1;
      fs_.data_size_error = 0;
      EXPECT_EQ(ExitCodeOf(c.action), kExitIoError) << c.what;
      const std::string expected =
          std::string(c.line) + t.end + (t.detail ? std::string(c.detail) + t.end : "");
      EXPECT_EQ(t.on_stderr ? console_.err() : console_.out(), expected) << t.target << c.what;
      EXPECT_EQ(console_.text(), expected);
    }
  }
}

}  // namespace
}  // namespace talvek
