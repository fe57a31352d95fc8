#!/usr/bin/env python3
"""Kills runs of talvek with SIGKILL at random moments near their end, then makes one more run,
and says what the report files hold: for appends, whether every document in the file is whole;
for replacements (-O), whether a temporary file is left beside the report.

    scripts/killed-runs.py [--build build] [--appends 400] [--replacements 300]

Linux only; it makes its data with talvek-mkdata (2,000 areas, 5,000 systems) in a temporary
directory and removes it afterwards.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def run(talvek, args, **kwargs):
    return subprocess.run([talvek] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          **kwargs)


def side_files(directory):
    return [n for n in os.listdir(directory) if n.startswith(".")]


def killed_runs(talvek, args, count, run_time, window, rng):
    """Starts count runs, each killed at a random moment of the window (in run times); how many
    were killed, how many left a file beside the report, and how many cut back what the run
    before had left."""
    killed, littered, mended = 0, 0, 0
    directory = os.path.dirname(args[-1] if args[-1] != "-O" else args[-2])
    for _ in range(count):
        child = subprocess.Popen([talvek] + args, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
        time.sleep(rng.uniform(*window) * run_time)
        child.send_signal(signal.SIGKILL)
        _, err = child.communicate()
        if child.returncode == -signal.SIGKILL:
            killed += 1
        if side_files(directory):
            littered += 1
        mended += err.decode(errors="replace").count("cut back a document")
    return killed, littered, mended


def whole_documents(text, document):
    """How many documents the text holds, and how many of them are not whole."""
    count, broken, at = 0, 0, 0
    while at < len(text):
        count += 1
        if text.startswith(document, at):
            at += len(document)
            continue
        broken += 1
        following = text.find(document[:64], at + 1)
        at = len(text) if following < 0 else following
    return count, broken


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--appends", type=int, default=400)
    parser.add_argument("--replacements", type=int, default=300)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--window", default="0.5,1.1",
                        help="when the kills come, in run times (default 0.5,1.1)")
    options = parser.parse_args()
    talvek = os.path.abspath(os.path.join(options.build, "talvek"))
    mkdata = os.path.abspath(os.path.join(options.build, "talvek-mkdata"))
    rng = random.Random(options.seed)
    window = tuple(float(x) for x in options.window.split(","))
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        subprocess.run([mkdata, data, "--areas", "2000", "--systems", "5000", "--entries",
                        "30000"], check=True, stdout=subprocess.DEVNULL)
        reports = os.path.join(work, "reports")
        os.mkdir(reports)
        appended = os.path.join(reports, "appended.rep")
        replaced = os.path.join(reports, "replaced.rep")
        reference = os.path.join(work, "reference.rep")
        base = ["-P" + data, "-DALL"]
        run(talvek, base + [reference], check=True)
        with open(reference, "rb") as f:
            document = f.read()
        def timed(args):
            """The median time of a run with these arguments, on a file of its own."""
            times = []
            for _ in range(9):
                start = time.monotonic()
                run(talvek, args, check=True)
                times.append(time.monotonic() - start)
            return sorted(times)[len(times) // 2]

        run_time = timed(base + [os.path.join(work, "timed.rep")])
        print(f"report of {len(document)} bytes; an append takes {run_time * 1000:.1f} ms")
        killed, littered, mended_before = killed_runs(talvek, base + [appended],
                                                      options.appends, run_time, window, rng)
        with open(appended, "rb") as f:
            before_count, before_broken = whole_documents(f.read(), document)
        last = run(talvek, base + [appended])
        with open(appended, "rb") as f:
            count, broken = whole_documents(f.read(), document)
        mended = last.stderr.decode(errors="replace").count("cut back a document")
        print(f"appends: {options.appends} runs, {killed} killed, {littered} left a journal, "
              f"{mended_before} cut back what the run before had left; before the last run the file "
              f"held {before_count} documents, {before_broken} not whole; after it "
              f"{count} documents, {broken} not whole (exit code {last.returncode}, "
              f"{mended} cut back)")

        run_time = timed(base + [os.path.join(work, "timed.rep"), "-O"])
        print(f"a replacement takes {run_time * 1000:.1f} ms")
        killed, littered, _ = killed_runs(talvek, base + [replaced, "-O"],
                                          options.replacements, run_time, window, rng)
        left_before = side_files(reports)
        last = run(talvek, base + [replaced, "-O"])
        left = side_files(reports)
        with open(replaced, "rb") as f:
            whole = f.read() == document
        print(f"replacements: {options.replacements} runs, {killed} killed, {littered} left a "
              f"file beside the report; "
              f"{len(left_before)} temporary files before the last run, {len(left)} after it "
              f"(exit code {last.returncode}); the report {'is' if whole else 'is not'} whole")
        return 0 if broken == 0 and not left and whole and last.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
