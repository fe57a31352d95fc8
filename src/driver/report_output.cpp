#include "driver/report_output.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "allfix/file_layout.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/text_utils.h"
#include "driver/command_line.h"

namespace talvek {
namespace {

constexpr char kEofMark = 0x1A;
constexpr int64_t kEofMarkWindow = 128;

// The name that the explaining line gives a report sent to the console.
constexpr std::string_view kStandardOutput = "standard output";

[[noreturn]] void CannotCreate(FileSystem& fs, Console& console, std::string_view name, int error) {
  Fatal(console, "Can't create output file. Error=" + std::to_string(error),
        {name, fs.ErrorText(error)}, kExitIoError);
}

[[noreturn]] void CannotWrite(FileSystem& fs, Console& console, std::string_view name, int error) {
  Fatal(console, "Can't write output file. Error=" + std::to_string(error),
        {name, fs.ErrorText(error)}, kExitIoError);
}

// The data file that the report would land on, as the run opens it: the same file under any
// name, or a file beside them named like one of them in another letter case, which a later
// run's lookup could take for the data file. None when it lands on no data file.
std::optional<std::string> DataFileOf(FileSystem& fs, const std::string& name,
                                      const std::string& data_directory) {
  FileId report;
  if (fs.Identify(name, report)) {
    for (const DataFileName& data : kDataFiles) {
      const std::string path = data_directory + std::string(data.opened_as);
      FileId id;
      if (fs.Identify(path, id) && id == report) return path;
    }
  }
  const size_t cut = name.find_last_of(std::string(Traits().path_delimiters) + "/");
  const std::string base = UpCaseString(cut == std::string::npos ? name : name.substr(cut + 1));
  const auto data = std::find_if(kDataFiles.begin(), kDataFiles.end(), [&](const auto& file) {
    return base == UpCaseString(file.opened_as);
  });
  if (data == kDataFiles.end()) return std::nullopt;
  const std::string dir =
      cut == std::string::npos ? fs.CurrentDirectory() : name.substr(0, cut + 1);
  FileId report_dir;
  FileId data_dir;
  if (fs.Identify(dir, report_dir) &&
      fs.Identify(data_directory.empty() ? fs.CurrentDirectory() : data_directory, data_dir) &&
      report_dir == data_dir) {
    return data_directory + std::string(data->opened_as);
  }
  return std::nullopt;
}

// What a DOS editor leaves after the text: a 0x1A in the last 128 bytes and all behind it.
// On success length is the file's new length and tail holds the bytes cut off, so that a
// failed write can put them back.
int CutEofMark(ReportFile& file, int64_t& length, std::string& tail) {
  const int64_t window = length < kEofMarkWindow ? length : kEofMarkWindow;
  std::string last(static_cast<size_t>(window), '\0');
  size_t got = 0;
  if (const int error = file.ReadAt(length - window, last.data(), last.size(), got)) return error;
  last.resize(got);
  const size_t mark = last.find(kEofMark);
  if (mark == std::string::npos) return 0;
  const int64_t cut_length = length - static_cast<int64_t>(last.size() - mark);
  if (const int error = file.Truncate(cut_length)) return error;
  tail = last.substr(mark);
  length = cut_length;
  return 0;
}

// Writes each piece to the file; a failed write ends the program.
class FileSink : public DocumentSink {
 public:
  FileSink(FileSystem& fs, ReportFile& file, Console& console, const std::string& name)
      : fs_(fs), file_(file), console_(console), name_(name) {}
  void Write(std::string_view piece) override {
    if (const int error = file_.Write(piece)) CannotWrite(fs_, console_, name_, error);
  }
  void Pass(std::string& piece) override {
    if (const int error = file_.Pass(piece)) CannotWrite(fs_, console_, name_, error);
  }

 private:
  FileSystem& fs_;
  ReportFile& file_;
  Console& console_;
  const std::string& name_;
};

// Appends the document; when that fails, or the composing does, the file is cut back to what
// it held before, a cut end-of-file mark included.
void AppendWhole(FileSystem& fs, ReportFile& file, Console& console, const std::string& name,
                 const ComposeDocument& compose) {
  // Only a length that was measured is ever cut back to.
  int64_t former_length = 0;
  std::string cut_tail;
  int error = file.Size(former_length);
  if (error == 0 && Traits().cut_eof_mark) error = CutEofMark(file, former_length, cut_tail);
  if (error != 0) CannotWrite(fs, console, name, error);
  const auto cut_back = [&] {
    if (file.Truncate(former_length) == 0 && !cut_tail.empty()) file.Write(cut_tail);
  };
  FileSink sink(fs, file, console, name);
  try {
    compose(sink);
  } catch (...) {
    cut_back();
    throw;
  }
  error = file.Close();
  if (error != 0) {
    cut_back();
    CannotWrite(fs, console, name, error);
  }
}

void WriteConsole(FileSystem& fs, Console& console, std::string_view document) {
  const int error = console.WriteReport(document);
  if (error != 0) CannotWrite(fs, console, kStandardOutput, error);
}

// What a killed run had left, and what became of it.
void ReportMends(Console& console, const std::string& name, const ReportFile& file) {
  for (const ReportFile::Mend& mend : file.Mends()) {
    console.WarningLine(mend.cut_back
                            ? "talvek: " + name +
                                  ": cut back a document that a killed run left unfinished"
                            : "talvek: " + mend.journal + ": left alone: it does not fit " + name);
  }
}

}  // namespace

void WriteReportOutput(FileSystem& fs, Console& console, const std::string& name, bool overwrite,
                       const std::string& data_directory, std::string_view document) {
  if (IsConsoleName(name)) {
    WriteConsole(fs, console, document);
    return;
  }
  WriteReportOutput(fs, console, name, overwrite, data_directory,
                    [document](DocumentSink& sink) { sink.Write(document); });
}

void WriteReportOutput(FileSystem& fs, Console& console, const std::string& name, bool overwrite,
                       const std::string& data_directory, const ComposeDocument& compose) {
  if (IsConsoleName(name)) {
    // Whole: a report that fails while it is composed leaves nothing on the console.
    struct Whole : DocumentSink {
      void Write(std::string_view piece) override { text.append(piece); }
      std::string text;
    } whole;
    compose(whole);
    WriteConsole(fs, console, whole.text);
    return;
  }
  if (const std::optional<std::string> data = DataFileOf(fs, name, data_directory)) {
    Fatal(console, "Output file is a data file: " + name, {name, "the data file " + *data},
          kExitIoError);
  }
  int error = 0;
  const std::unique_ptr<ReportFile> file =
      overwrite ? fs.Replace(name, error) : fs.OpenAppend(name, error);
  if (!file) CannotCreate(fs, console, name, error);
  ReportMends(console, name, *file);
  if (!overwrite && file->IsRegular()) {
    AppendWhole(fs, *file, console, name, compose);
    return;
  }
  // A replacement takes the former file's place only when it is closed (one left unclosed is
  // removed); a device or a pipe takes what it is given.
  FileSink sink(fs, *file, console, name);
  compose(sink);
  error = file->Close();
  if (error != 0) CannotWrite(fs, console, name, error);
}

}  // namespace talvek
