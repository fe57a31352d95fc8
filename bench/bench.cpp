// Times TALVEK against the floor of reading its input, on generated ALLFIX data.
//   talvek-bench --talvek PATH [--before PATH] --data DIR [--rounds N] [--arg PARAMETER]...
//     (--before: a previous build, run in turn with the program and the floor; each --arg is
//     one more parameter of every run of the program, such as --json)
//   talvek-bench --floor DIR   (the floor itself: one sequential read of the three files)
//   talvek-bench --replace FILE BYTES   (a report's file system work alone: BYTES in place of
//     FILE, written as the program replaces a report)
// DIR holds one subdirectory per data set, made by talvek-mkdata (see bench/run.sh). Last, the
// hub's report with --links against the same without it, the previous build's beside it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "report/document_sink.h"

namespace {

struct Sample {
  double seconds;
  long max_rss_kb;
  int status;  // as wait4 gives it
};

// Runs argv with standard output and standard error (the program's messages) to /dev/null; wall
// time and peak resident memory, whatever the exit status.
Sample TryChild(const std::vector<std::string>& args) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return {seconds, usage.ru_maxrss, status};
}

bool Succeeded(const Sample& sample) {
  return WIFEXITED(sample.status) && WEXITSTATUS(sample.status) == 0;
}

std::string Outcome(int status) {
  return WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                           : "signal " + std::to_string(WTERMSIG(status));
}

// As TryChild, ending the benchmark unless the run succeeds.
Sample RunChild(const std::vector<std::string>& args) {
  const Sample sample = TryChild(args);
  if (!Succeeded(sample)) {
    std::fprintf(stderr, "%s failed: %s\n", args[0].c_str(), Outcome(sample.status).c_str());
    std::exit(1);
  }
  return sample;
}

// A run of the program on the data set in dir, over the second half of the ten years (about
// half of the entries), its report replacing the file report, with the further parameters.
std::vector<std::string> RunOf(const std::string& program, const std::string& dir,
                               const std::string& report, const std::vector<std::string>& extra) {
  std::vector<std::string> run = {program, "-P" + dir, "/D01-01-2020,31-12-2024", "/O",
                                  "-" + report};
  run.insert(run.end(), extra.begin(), extra.end());
  return run;
}

int Floor(const std::string& dir) {
  static char buffer[64 * 1024];
  unsigned long long sum = 0;
  for (const char* name : {"FAREAS.FIX", "STATFILE.IDX", "STATFILE.FIX"}) {
    const int fd = ::open((dir + "/" + name).c_str(), O_RDONLY);
    if (fd < 0) return 1;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) sum += buffer[n - 1];
    ::close(fd);
  }
  return sum == 1 ? 1 : 0;  // keeps the reads from being optimised away
}

// What replacing a report costs the file system, none of the program's work: a new file
// beside it, written in the program's pieces and each one's writing out started,
// renamed over the report while that is held open, which frees it on its close. The program
// writes on a helper while it composes the next piece, so part of this time is off its path.
int Replace(const std::string& file, long long bytes) {
  static char piece[talvek::kDocumentPieceSize];
  std::memset(piece, ' ', sizeof piece);
  const std::string temp = file + ".new";
  const int former = ::open(file.c_str(), O_RDONLY);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool written = fd >= 0;
  for (long long at = 0; written && at < bytes;) {
    const size_t size = static_cast<size_t>(std::min<long long>(sizeof piece, bytes - at));
    written = ::write(fd, piece, size) == static_cast<ssize_t>(size);
    ::sync_file_range(fd, at, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
    at += static_cast<long long>(size);
  }
  if (fd >= 0 && ::close(fd) != 0) written = false;
  const bool replaced = written && ::rename(temp.c_str(), file.c_str()) == 0;
  if (former >= 0) ::close(former);
  return replaced ? 0 : 1;
}

// The size of a report that a run has just written.
long long FileSize(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), std::strerror(errno));
    std::exit(1);
  }
  return static_cast<long long>(st.st_size);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The values a quarter and three quarters of the way up: where the middle half lies.
std::pair<double, double> MiddleHalf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[(v.size() - 1) / 4], v[(3 * (v.size() - 1) + 3) / 4]};
}

struct DataSet {
  const char* name;
  const char* label;
  long entries;
};

}  // namespace

int main(int argc, char** argv) {
  std::string talvek;
  std::string before;
  std::string data;
  std::string self = argv[0];
  int rounds = 7;
  std::vector<std::string> extra;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--floor") return Floor(argv[i + 1]);
    if (flag == "--replace" && i + 2 < argc) return Replace(argv[i + 1], std::atoll(argv[i + 2]));
    if (flag == "--talvek") talvek = argv[i + 1];
    if (flag == "--before") before = argv[i + 1];
    if (flag == "--data") data = argv[i + 1];
    if (flag == "--rounds") rounds = std::max(5, std::atoi(argv[i + 1]));
    if (flag == "--arg") extra.push_back(argv[i + 1]);
  }
  if (talvek.empty() || data.empty()) {
    std::fprintf(stderr,
                 "usage: talvek-bench --talvek PATH [--before PATH] --data DIR [--rounds N] "
                 "[--arg PARAMETER]...\n");
    return 2;
  }
  const DataSet sets[] = {
      {"hub-200k", "hub, 200,000 entries", 200000},
      {"hub-2m", "hub, 2,000,000 entries", 2000000},
      {"random-200k", "worst case, 200,000 entries", 200000},
      {"random-2m", "worst case, 2,000,000 entries", 2000000},
      {"random-dates-200k", "random dates, 200,000 entries", 200000},
      {"random-dates-2m", "random dates, 2,000,000 entries", 2000000},
  };
  const char* const shapes[] = {"hub", "worst case", "random dates"};
  const bool compare = !before.empty();
  std::printf("%-32s %9s %9s %6s %12s %10s", "data", "talvek s", "floor s", "ratio", "entries/s",
              "peak RSS");
  if (compare) std::printf(" | %9s %6s %10s", "before s", "ratio", "peak RSS");
  std::printf("\n");
  // Median seconds of the program, the floor and the previous build, per data set.
  std::vector<std::array<double, 3>> medians;
  for (const DataSet& set : sets) {
    const std::string dir = data + "/" + set.name;
    const std::string report = data + "/" + set.name + ".rep";
    const std::vector<std::string> program = RunOf(talvek, dir, report, extra);
    const std::vector<std::string> previous = compare ? RunOf(before, dir, report, extra) : program;
    const std::vector<std::string> floor = {self, "--floor", dir};
    RunChild(program);  // warm the page cache
    RunChild(floor);
    if (compare) RunChild(previous);
    std::array<std::vector<double>, 3> seconds;  // program, floor, previous
    std::vector<double> ratios;
    std::vector<double> previous_ratios;
    long rss = 0;
    long previous_rss = 0;
    for (int r = 0; r < rounds; ++r) {
      const Sample p = RunChild(program);
      const Sample f = RunChild(floor);
      seconds[0].push_back(p.seconds);
      seconds[1].push_back(f.seconds);
      ratios.push_back(p.seconds / f.seconds);
      rss = std::max(rss, p.max_rss_kb);
      if (compare) {
        const Sample b = RunChild(previous);
        seconds[2].push_back(b.seconds);
        previous_ratios.push_back(b.seconds / f.seconds);
        previous_rss = std::max(previous_rss, b.max_rss_kb);
      }
    }
    const double median_a = Median(seconds[0]);
    std::printf("%-32s %9.4f %9.4f %6.2f %12.0f %6.1f MiB", set.label, median_a, Median(seconds[1]),
                Median(ratios), set.entries / median_a, rss / 1024.0);
    if (compare) {
      std::printf(" | %9.4f %6.2f %6.1f MiB", Median(seconds[2]), Median(previous_ratios),
                  previous_rss / 1024.0);
    }
    std::printf("\n");
    medians.push_back({median_a, Median(seconds[1]), compare ? Median(seconds[2]) : 0});
  }
  // A straight line through the two sizes of a shape: what every run costs whatever its size
  // (start-up, the area list, the report) and what each entry adds. The fixed part bounds how
  // far the time can grow from one size to the other.
  std::printf("\nfixed part + time per entry (a straight line through the two sizes):\n");
  for (size_t k = 0; k + 1 < medians.size(); k += 2) {
    const double entries = static_cast<double>(sets[k + 1].entries - sets[k].entries);
    std::printf("%-13s", shapes[k / 2]);
    for (size_t m = 0; m < (compare ? 3u : 2u); ++m) {
      const double per = (medians[k + 1][m] - medians[k][m]) / entries;
      std::printf("   %s %5.1f ms + %5.1f ns",
                  m == 0   ? "talvek"
                  : m == 1 ? "floor"
                           : "before",
                  (medians[k][m] - per * sets[k].entries) * 1e3, per * 1e9);
    }
    std::printf("\n");
  }
  // The links section on the hub, run in turn with the same report without it: its time as a
  // multiple of the report's, and the memory it adds; the previous build's too, in the same
  // rounds.
  const std::string hub = data + "/hub-2m";
  // Each build and each kind of run replaces a report of its own, as a daily run does: none
  // takes over a file that another wrote just before, whose writing the disk may not have done.
  const auto report_of = [&](const std::string& program, const char* kind) {
    return data + (program == talvek ? "/hub-2m-" : "/hub-2m-before-") + kind + ".rep";
  };
  const auto links_runs = [&](const std::string& program) {
    std::vector<std::string> links = RunOf(program, hub, report_of(program, "links"), extra);
    links.push_back("--links");
    return std::pair(RunOf(program, hub, report_of(program, "plain"), extra), links);
  };
  struct LinksFigures {
    std::vector<double> plain, links;
    std::vector<double> ratios;  // each round's own: the machine's state moves both runs
    long rss_plain = 0, rss_links = 0;
  };
  RunChild(links_runs(talvek).first);
  RunChild(links_runs(talvek).second);
  // A previous build older than the links cannot run them (the default one, for instance): its
  // links figures are left out rather than the benchmark's last lines.
  const Sample before_links = compare ? TryChild(links_runs(before).second) : Sample{};
  const bool compare_links = compare && Succeeded(before_links);
  const size_t builds = compare_links ? 2 : 1;
  std::vector<LinksFigures> figures(builds);
  // The file system's part of the two runs: reports of their sizes replaced, in the same
  // rounds, each in place of a file of its own size as in the runs.
  const std::string floors[] = {data + "/hub-2m-floor-plain.rep", data + "/hub-2m-floor-links.rep"};
  const long long sizes[] = {FileSize(report_of(talvek, "plain")),
                             FileSize(report_of(talvek, "links"))};
  std::vector<std::string> replace[2];
  std::vector<double> replace_seconds[2];
  for (int k = 0; k < 2; ++k) {
    replace[k] = {self, "--replace", floors[k], std::to_string(sizes[k])};
    RunChild(replace[k]);
  }
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 2; ++k) replace_seconds[k].push_back(RunChild(replace[k]).seconds);
    for (size_t b = 0; b < builds; ++b) {
      const auto [plain, links] = links_runs(b == 0 ? talvek : before);
      const Sample p = RunChild(plain);
      const Sample l = RunChild(links);
      LinksFigures& f = figures[b];
      f.plain.push_back(p.seconds);
      f.links.push_back(l.seconds);
      f.ratios.push_back(l.seconds / p.seconds);
      f.rss_plain = std::max(f.rss_plain, p.max_rss_kb);
      f.rss_links = std::max(f.rss_links, l.max_rss_kb);
    }
  }
  std::printf("\n");
  for (size_t b = 0; b < builds; ++b) {
    const LinksFigures& f = figures[b];
    std::printf(
        "--links on hub, 2,000,000 entries%s: %.4f s against %.4f s (%.2f times), peak RSS "
        "%.1f MiB against %.1f MiB\n",
        b == 0 ? "" : " (before)", Median(f.links), Median(f.plain),
        Median(f.links) / Median(f.plain), f.rss_links / 1024.0, f.rss_plain / 1024.0);
    const auto [low, high] = MiddleHalf(f.ratios);
    std::printf("  each round's own ratio: median %.2f, the middle half %.2f to %.2f\n",
                Median(f.ratios), low, high);
    if (b == 0) {
      const double more = Median(f.links) - Median(f.plain);
      const double file_system = Median(replace_seconds[1]) - Median(replace_seconds[0]);
      std::printf(
          "  its report alone, replaced by a program that does nothing else: %.4f s against "
          "%.4f s (%.1f MB against %.1f MB), %.1f of the %.1f ms that the links add\n",
          Median(replace_seconds[1]), Median(replace_seconds[0]), sizes[1] / 1e6, sizes[0] / 1e6,
          file_system * 1e3, more * 1e3);
    }
  }
  if (compare && !compare_links)
    std::printf(
        "--links on hub, 2,000,000 entries (before): left out, its run with --links "
        "ended with %s\n",
        Outcome(before_links.status).c_str());
  return 0;
}
