#include "driver/help_text.h"

#include <array>

#include "driver/build_info.h"

namespace talvek {
namespace {

constexpr std::array<std::string_view, 19> kUsage = {
    "TALVEK [/D...] [/P...] [/O] [OutputFileName]",
    "",
    "  /D - Date interval:",
    "       All               - Full statistic (default)",
    "       CW                - Current week",
    "       PW                - Previous week",
    "       CM                - Current month",
    "       PM                - Previous month",
    "       CY                - Current year",
    "       PY                - Previous year",
    "       dd-mm-yy,DD-MM-YY - Start date dd-mm-yy, Stop date DD-MM-YY",
    "     Example: /D14-10-1994,31-10-1994",
    "",
    "  /O - owerwrite statistic file",
    "",
    "  /P - Path for search statistics files",
    "     Example: /PE:\\ALLFIX",
    "",
    "  OutputFileName - name file for store statistic, default - screen",
};

using Lines = std::span<const std::string_view>;

constexpr std::string_view kHelpStart[] = {
    "Usage: talvek [OPTION]... [REPORT]",
    "Write the traffic report of the file echoes of an ALLFIX system, read from its",
    "data files FAREAS.FIX, STATFILE.FIX and STATFILE.IDX, to REPORT or to standard",
    "output.",
    "",
    "An option starts with - or /, its letter in either case; any other parameter",
    "names the report file. Nothing may follow an option that takes no value.",
    "  -DINTERVAL, /DINTERVAL    count the transfers in INTERVAL, both ends counted:",
    "      ALL                   1 January 1980 to 31 December 2079 (the default)",
    "      CW, PW                the current, the previous week, Monday to Sunday",
    "      CM, PM                the current, the previous month",
    "      CY, PY                the current, the previous year",
    "      Nd                    the N days that end yesterday, N from 1 to 3660:",
    "                            1d is yesterday, 7d the last seven days",
    "      dd-mm-yy,dd-mm-yy     from the first day to the second; years 80-99 are",
    "                            1980-1999, 00-79 are 2000-2079",
    "      dd-mm-yyyy,dd-mm-yyyy the same with years from 1600 to 3999",
    "      yyyy-mm-dd,yyyy-mm-dd the same, as date -I writes them",
    "                            (digits and \"-\" only, the first day not after the",
    "                            last); e.g. -DPM, /Dcw, -D7d,",
    "                            -D2026-10-01,2026-10-31",
    "  -PDIRECTORY, /PDIRECTORY  read the data files, in any letter case, from",
};
constexpr std::string_view kGnuDirectory[] = {
    "                            DIRECTORY; e.g. -P/var/spool/allfix",
};
constexpr std::string_view kWindowsDirectory[] = {
    "                            DIRECTORY; e.g. /PC:\\FIDO\\ALLFIX",
};
constexpr std::string_view kHelpOptions[] = {
    "  -O, /O                    replace REPORT instead of appending to it; e.g. -O",
    "  -q, --quiet               no banner, progress or warnings, errors only",
    "  -v, --verbose             the banner and the status lines even where no one",
    "                            watches (of -q and -v the later counts)",
    "  -h, --help, -?, /?, ?     print this help; e.g. --help",
    "  --version                 print the version line; e.g. --version",
    "  --json                    write the report as one line of JSON instead of the",
    "                            text, for programs; e.g. --json",
    "  --links                   add the links: for each system, its traffic in each",
    "                            file echo, after the systems; e.g. --links",
    "  --sections LIST           the sections, comma-separated, from areas, unknown,",
    "                            idle, systems and links, shown in the report's",
    "                            order (default areas,unknown,idle,systems);",
    "                            e.g. --sections areas,systems",
    "  --sort KEY                the order of each table's rows: name (the default),",
    "                            or most first by traffic (import plus export",
    "                            bytes), import, export (their bytes) or count",
    "                            (files in and out); e.g. --sort traffic",
    "  --top N                   only the first N rows of each table (by traffic",
    "                            unless --sort says otherwise) and a line \"and K",
    "                            more\"; the totals count every row; e.g. --top 20",
    "  --units k|auto            sizes in kilobytes (the default), or each in the",
    "                            largest of k, M, G and T; e.g. --units auto",
    "  REPORT                    the report file, as typed, one at most; - or Con",
    "                            (in any case) for standard output, the default;",
    "                            e.g. october.rep",
};
constexpr std::string_view kGnuPaths[] = {
    "  /DIR/...                  the report file when /DIR is a directory, else an",
    "                            option: /var/log/fido/talvek.rep and /dev/null are",
    "                            files, /Dcw and /P/srv/allfix/ options",
    "  -/PATH                    always the report file; e.g. -/srv/new/talvek.rep",
};
constexpr std::string_view kWindowsPaths[] = {
    "  A parameter \"...\\\" that ends in a backslash before its closing quote keeps",
    "  the quote and swallows what follows, as in every Windows program: write",
    "  \"/PC:\\Fido Data\" or \"/PC:\\Fido Data\\\\\", not \"/PC:\\Fido Data\\\".",
};
constexpr std::string_view kHelpPost[] = {
    "",
    "Posting into an echo:",
    "  --post-dir DIR            also write the text report (with --json too) as",
    "                            echomail into a new packet XXXXXXXX.pkt in DIR, the",
    "                            tosser's inbound, after the report itself",
    "  --post-area TAG           the echo's tag; needed with --post-dir",
    "  --from ADDRESS            the sender, zone:net/node[.point]; needed",
    "  --post-to ADDRESS         the packet's destination (the sender's own)",
    "  --from-name NAME          the sender's name, 1 to 35 characters (TALVEK)",
    "  --to-name NAME            to whom, 1 to 35 characters (All)",
    "  --subject TEXT            the subject (File echo traffic DD-MM-YYYY -",
    "                            DD-MM-YYYY), cut to fit 71 with its part number",
    "  --origin TEXT             the origin line (TALVEK file echo statistics)",
    "  --password WORD           the packet password, at most 8 characters, also",
    "                            from TALVEK_PKT_PASSWORD (kept out of ps)",
    "  --message-size BYTES      the most bytes of the report in one message, at",
    "                            least 2000 (16000); a longer report goes out in",
    "                            parts, \"(2/5)\" after the subject",
    "                            e.g. --post-area STATS --from 2:5020/52",
    "  Each takes its value after it or after \"=\". A bad value, or a post option",
    "  without --post-dir, ends the run with exit status 4 before anything is",
    "  written; a packet that cannot be written leaves no file, exit status 2.",
};
constexpr std::string_view kHelpRules[] = {
    "",
    "Environment:",
    "  ALLFIX    the directory of the data files when no -P is given; without it,",
    "            the current directory",
    "",
    "The report:",
    "  A new REPORT is created; an existing one has the new report appended at its",
    "  end, or with -O is replaced. A report that cannot be written whole leaves the",
    "  file as it was. The report's lines end with CR LF, wherever it goes; with",
    "  --json it is one JSON object on one line ended by LF, so that a file of runs",
    "  appended is JSON Lines.",
    "",
    "Messages:",
    "  Standard output carries only what was asked for: the report when it has no",
    "  file, this help or the version. Messages go to standard error: a run that",
    "  goes well shows its banner, progress and status there only on a terminal",
    "  (or with -v), so that a scheduled run says nothing; the notes on file echoes",
    "  that FAREAS.FIX lacks (but with -q) and every error always, after the banner.",
    "",
    "Exit status:",
    "  0  the report was written, or the help or the version was asked for",
    "  1  memory ran out",
    "  2  a data file could not be opened or read, or the report could not be",
    "     created or written, or it would land on a data file",
    "  3  FAREAS.FIX has a size that fits no record format",
    "  4  a bad interval, an unknown option, a missing value, a second report",
    "     name, or a data file that is not found",
    "",
    "Examples:",
};
constexpr std::string_view kGnuExamples[] = {
    "  talvek -DPM -P/var/spool/allfix /var/log/fido/monthly.rep",
    "         append last month's report to /var/log/fido/monthly.rep",
    "  talvek -D14-10-1994,31-10-1994 -O october.rep",
    "         replace october.rep with the report of 14 to 31 October 1994",
    "  ALLFIX=/var/spool/allfix talvek -DCW | mail -s \"File echoes\" sysop",
    "         mail this week's report; the messages stay on standard error",
    "  5 0 * * 1  talvek -D7d -P/var/spool/allfix /var/log/fido/weekly.rep",
    "         a crontab line: each Monday the last week; cron mails only problems",
};
constexpr std::string_view kWindowsExamples[] = {
    "  talvek /DPM /PC:\\FIDO\\ALLFIX C:\\FIDO\\LOGS\\MONTHLY.REP",
    "         append last month's report to C:\\FIDO\\LOGS\\MONTHLY.REP",
    "  talvek /D14-10-1994,31-10-1994 /O october.rep",
    "         replace october.rep with the report of 14 to 31 October 1994",
    "  set ALLFIX=C:\\FIDO\\ALLFIX",
    "  talvek /DCW > week.rep",
    "         this week's report in week.rep; the messages stay on the console",
    "  schtasks /Create /SC WEEKLY /D MON /ST 00:05 /TN talvek",
    "           /TR \"C:\\FIDO\\talvek.exe /D7d /PC:\\FIDO\\ALLFIX C:\\FIDO\\WEEKLY.REP\"",
    "         a task of the Task Scheduler: each Monday the last week",
};

}  // namespace

std::string BannerLine() {
  return "TALVEK v." + std::string(Traits().version_tag) + " " + std::string(Attribution());
}

std::span<const std::string_view> UsageLines() {
  return kUsage;
}

std::vector<std::string_view> HelpLines(HelpStyle style) {
  if (style == HelpStyle::kUsage) return {};
  const bool gnu = style == HelpStyle::kGnu;
  std::vector<std::string_view> lines;
  const Lines parts[] = {kHelpStart,
                         gnu ? Lines(kGnuDirectory) : Lines(kWindowsDirectory),
                         kHelpOptions,
                         gnu ? Lines(kGnuPaths) : Lines(kWindowsPaths),
                         kHelpPost,
                         kHelpRules,
                         gnu ? Lines(kGnuExamples) : Lines(kWindowsExamples)};
  for (const Lines part : parts) {
    lines.insert(lines.end(), part.begin(), part.end());
  }
  return lines;
}

}  // namespace talvek
