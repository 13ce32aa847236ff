#!/usr/bin/env python3
"""Compares the program's start-up with a bare dialog holding the same controls.

Runs the start-up benchmark on an Xvfb of its own, which the X server helper the tests share
(scripts/lib/XvfbSession.sh) starts and ends: the medians of interleaved
starts, each timed to the window mapped, with the processor time each took, and their ratios.
With --files, also runs each once under strace and counts the files it opens until its window is
mapped, listing those the program opens and the dialog does not; with --instructions, once under
callgrind, counting the instructions run until then, which a busy machine does not disturb.

    bench/startup.py BUILD [--repetitions 20] [--files] [--instructions]

BUILD is the build directory (with BUILD/mandelbrot-model and BUILD/bench/).
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile


XVFB_SESSION = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "lib" / "XvfbSession.sh"
# Set for the run of this script on the display that XvfbSession.sh started for it.
OWN_DISPLAY = "STARTUP_ON_OWN_DISPLAY"


def run_on_own_display(program):
    """Runs this script again, with the same arguments, on an Xvfb that XvfbSession.sh starts and
    ends after it; exits with its status. `program` is the one the helper is told of."""
    shell = 'program=$1; shift; . "$0"; start_xvfb; "$@"'
    command = ["sh", "-c", shell, str(XVFB_SESSION), str(program),
               "env", f"{OWN_DISPLAY}=1", sys.executable, __file__, *sys.argv[1:]]
    sys.exit(subprocess.run(command).returncode)


def run(benchmark, programs, repetitions):
    result = subprocess.run(
        [benchmark, f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true", "--benchmark_format=json",
         *programs], check=True, capture_output=True, text=True)
    times = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("error_occurred"):
            sys.exit(f"{entry['run_name']}: {entry['error_message']}")
        if entry.get("run_type") == "iteration":
            name = entry["run_name"].split("/iterations")[0]
            times.setdefault(name, []).append(entry["real_time"])
            times.setdefault(name + "/cpu", []).append(entry["cpu_ms"])
    return times


def start_wrapped(benchmark, program, work, tool):
    """Starts `program` once through `tool` (a command line before it) until its window is
    mapped."""
    wrapper = work / program.name
    wrapper.write_text(f'#!/bin/sh\nexec {tool} "{program}"\n')
    wrapper.chmod(0o755)
    run(benchmark, [str(wrapper), str(wrapper)], 1)


def opened_files(benchmark, program, work):
    """The files `program` opens until its window is mapped, as strace sees them."""
    trace = work / (program.name + ".trace")
    start_wrapped(benchmark, program, work, f'strace -f -qq -e trace=openat -o "{trace}"')
    files = set()
    calls = 0
    for line in trace.read_text().splitlines():
        match = re.search(r'openat\([^"]*"([^"]*)".*= (-?\d+)', line)
        if match:
            calls += 1
            if int(match.group(2)) >= 0:
                files.add(match.group(1))
    trace.unlink()
    return calls, files


def instructions(benchmark, program, work):
    """The instructions `program` runs until its window is mapped, as callgrind counts them: a
    figure that a busy machine does not disturb."""
    profile = work / (program.name + ".callgrind")
    start_wrapped(benchmark, program, work,
                  f'valgrind -q --tool=callgrind --callgrind-out-file="{profile}"')
    count = int(re.search(r"^summary: (\d+)", profile.read_text(), re.M).group(1))
    profile.unlink()
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--repetitions", type=int, default=20)
    parser.add_argument("--files", action="store_true")
    parser.add_argument("--instructions", action="store_true")
    args = parser.parse_args()
    if args.files and not shutil.which("strace"):
        sys.exit("--files needs strace (on Debian: apt install strace)")
    if args.instructions and not shutil.which("valgrind"):
        sys.exit("--instructions needs valgrind (on Debian: apt install valgrind)")
    build = args.build.resolve()
    benchmark = build / "bench" / "StartupBenchmark"
    programs = [build / "mandelbrot-model", build / "bench" / "BareDialog"]

    if os.environ.get(OWN_DISPLAY) != "1":
        run_on_own_display(programs[0])
    runtime = tempfile.TemporaryDirectory()
    os.environ.update(QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime.name)
    try:
        times = run(benchmark, [str(p) for p in programs], args.repetitions)
        print(f"medians of {args.repetitions} interleaved starts: time to the mapped window, "
              "the program's processor time")
        for what in ("", "/cpu"):
            program = statistics.median(times["BM_Start/program" + what])
            bare = statistics.median(times["BM_Start/BareDialog" + what])
            print(f"  {what[1:] or 'time':4}  program {program:6.1f} ms  bare dialog {bare:6.1f} ms"
                  f"  ratio {program / bare:6.3f}")
        if args.files:
            with tempfile.TemporaryDirectory() as work:
                (calls, files), (bare_calls, bare_files) = (
                    opened_files(benchmark, p, pathlib.Path(work)) for p in programs)
            print("files opened until the window is mapped (openat calls / files opened):")
            print(f"  program      {calls:5d} / {len(files)}")
            print(f"  bare dialog  {bare_calls:5d} / {len(bare_files)}")
            for name in sorted(files - bare_files):
                print(f"  only the program: {name}")
        if args.instructions:
            with tempfile.TemporaryDirectory() as work:
                program, bare = (instructions(benchmark, p, pathlib.Path(work)) for p in programs)
            print("instructions until the window is mapped:")
            print(f"  program {program / 1e6:6.1f} M  bare dialog {bare / 1e6:6.1f} M"
                  f"  ratio {program / bare:6.3f}")
    finally:
        runtime.cleanup()


if __name__ == "__main__":
    main()
