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
