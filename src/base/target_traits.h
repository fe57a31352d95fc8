// The behaviour that differs between the targets TALVEK is built for, in one table.
#ifndef TALVEK_BASE_TARGET_TRAITS_H_
#define TALVEK_BASE_TARGET_TRAITS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace talvek {

enum class Target { kDos, kDpmi, kOs2, kLinux, kWin32 };

// What -h and --help print: the usage text of "?", or a help in the platform's own style.
enum class HelpStyle { kUsage, kGnu, kWindows };

// The record sizes that the DOS programs read in format-431 FAREAS.FIX files.
inline constexpr int32_t kDosArea431Sizes[] = {2535};

// Each member's default is the DOS program's behaviour; a target states only where it differs.
struct TargetTraits {
  Target target = Target::kDos;
  std::string_view name;         // build setting value: "DOS", "DPMI", "OS2", "Linux", "Win32"
  std::string_view version_tag;  // printed after "TALVEK v."
  // FAREAS.FIX format-431 record sizes, in the order they are tried.
  std::span<const int32_t> area431_sizes = kDosArea431Sizes;
  bool country_upcase = true;                // codes 128..165 go through the country case map
  bool cut_eof_mark = true;                  // drop a 0x1A in the last 128 bytes before appending
  char path_separator = '\\';                // what AddBackslash appends
  std::string_view path_delimiters = ":\\";  // characters that already end a directory name
  bool upcase_paths = true;                  // P value and output name are upper-cased
  // The longest directory name AddBackslash keeps (the counted strings of the DOS-era
  // builds); 0: as long as the system allows.
  size_t path_length_limit = 255;
  // Paths as DOS takes them: "\" separates directories and a name matches in any letter case.
  // A build for such a target that runs on a POSIX host takes its paths so, through a file
  // system that wraps the host's.
  bool dos_paths = true;

  // The command line and the console. The DOS-era programs keep every console line on
  // standard output, ended by CR LF, and take any parameter that starts with an option letter
  // as that option; today's systems have conventions of their own.
  // A parameter without "-" or "/" is the report name, an unknown option is refused, "-" is
  // the console and "-h" asks for the help.
  bool options_need_prefix = false;
  // "/dir/..." names the report file when /dir is an existing directory.
  bool rooted_report_paths = false;
  // Messages go to standard error; standard output carries only what was asked for.
  bool messages_to_stderr = false;
  // Progress lines are shown only when the messages reach a terminal.
  bool progress_on_terminal_only = false;
  std::string_view console_line_end = "\r\n";  // of console messages; the report keeps CR LF
  // Each error line is followed by "talvek: FILE: the system's text for the error".
  bool explains_errors = false;
  HelpStyle help_style = HelpStyle::kUsage;
  // --json writes the report as one JSON object instead of the text.
  bool json_report = false;
  // The --post-* options put the report into a FidoNet packet as echomail.
  bool post_packets = false;
};

std::span<const TargetTraits> AllTargets();

// Null when the name is no target.
const TargetTraits* FindTarget(std::string_view name);

// The traits in force. They start as those of the build's target; tests may switch them.
const TargetTraits& Traits();
void SetTraits(const TargetTraits& traits);

// Restores the previous traits when it goes out of scope.
class ScopedTraits {
 public:
  explicit ScopedTraits(const TargetTraits& traits) : saved_(&Traits()) { SetTraits(traits); }
  ~ScopedTraits() { SetTraits(*saved_); }
  ScopedTraits(const ScopedTraits&) = delete;
  ScopedTraits& operator=(const ScopedTraits&) = delete;

 private:
  const TargetTraits* saved_;
};

}  // namespace talvek

#endif  // TALVEK_BASE_TARGET_TRAITS_H_
