#!/usr/bin/env python3
"""Runs WindowBenchmark builds side by side and prints what a press costs as the count grows.

For each build given as LABEL=PATH (e.g. before=old/bench/WindowBenchmark after=build/...), the
repetitions of all builds interleaved, one build after the other in each round: the processor time
of the window's thread for the six real parameters of BM_Sweep at each count, in seconds, the
medians of the rounds; then, beside them, the run of the orbit that never repeats
(BM_WindowRun/c=-0.39...-0.58...i/N:100000000) against the plain loop of the step (BM_PlainStep),
with the loop's time per step.

    bench/sweep.py LABEL=PATH... [--repetitions 3] [--filter REGEX]
"""

import argparse
import json
import statistics
import subprocess
import sys

NON_REPEATING = "BM_WindowRun/c=-0.390540870218399-0.586787907346969i/N:100000000"
LOOPS = ("BM_PlainStep/c=-1.9/N:100000000", "BM_StepLoop/N:100000000")  # its name, then its older one


def run(path, pattern):
    command = [path, "--benchmark_format=json", f"--benchmark_filter={pattern}",
               "--benchmark_enable_random_interleaving=true"]
    result = subprocess.run(command, stdout=subprocess.PIPE, check=True, text=True)
    times = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("run_type") == "aggregate":
            continue
        scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[entry.get("time_unit", "ns")]
        times[entry["run_name"].replace("/iterations:1", "")] = entry["cpu_time"] * scale
    return times


def count_label(name):
    n = int(name.rsplit("N:", 1)[1])
    if n == 2**53 - 1:
        return "2^53-1"
    mantissa, exponent = f"{n:.0e}".split("e")
    return f"{mantissa}e{int(exponent)}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("builds", nargs="+", help="LABEL=PATH of a WindowBenchmark")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default="|".join(("BM_Sweep/", NON_REPEATING) + LOOPS))
    args = parser.parse_args()
    builds = [build.split("=", 1) for build in args.builds]

    samples = {label: {} for label, _ in builds}
    for _ in range(args.repetitions):
        for label, path in builds:
            for name, seconds in run(path, args.filter).items():
                samples[label].setdefault(name, []).append(seconds)
    medians = {label: {name: statistics.median(values) for name, values in times.items()}
               for label, times in samples.items()}

    print(f"# processor time of the window's thread, seconds, medians of {args.repetitions} "
          "interleaved rounds")
    for label, _ in builds:
        times = medians[label]
        sweep = [name for name in times if name.startswith("BM_Sweep/")]
        orbits = sorted(set(name.split("/")[1] for name in sweep),
                        key=lambda orbit: -float(orbit.split("=")[1]))
        counts = sorted(set(name.split("/")[2] for name in sweep),
                        key=lambda count: int(count.split(":")[1]))
        print(f"\n## {label}")
        print(f"{'z = 0':10}" + "".join(f"{count_label(c):>8}" for c in counts) + f"{'most':>8}")
        for orbit in orbits:
            cells = [times.get(f"BM_Sweep/{orbit}/{c}") for c in counts]
            print(f"{orbit:10}" + "".join(f"{cell:8.2f}" if cell is not None else f"{'-':>8}"
                                          for cell in cells) +
                  f"{max(cell for cell in cells if cell is not None):8.2f}")
        loop = next((times[name] for name in LOOPS if name in times), None)
        if loop is not None and NON_REPEATING in times:
            print(f"never repeating, N = 1e8: {times[NON_REPEATING] * 1e3:.1f} ms, "
                  f"{times[NON_REPEATING] / loop:.3f} x the plain loop "
                  f"({loop * 1e3:.1f} ms, {loop / 1e8 * 1e9:.2f} ns a step)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
