#!/usr/bin/env python3
"""Runs the drawing benchmark and prints, case by case, how the run compares.

For each orbit, view and count: BM_Run and BM_RunSteps (the run iterating every step) against
BM_BareOrbit of the same orbit and against BM_BareOrbit of the bounded orbit c = -1.9 in the same
view (what a run costs beside the bare chain of the map), and BM_RunPainterBaseline / BM_Run
(how much faster the plot image draws than one QPainter::drawLine per segment), from the medians
of several repetitions of one run, the repetitions of all cases interleaved in a random order.
Run/Plain holds BM_Run against BM_PlainStep, a plain loop of the step that shares no code with the
run, for c = -1.9 from 0 and the same count.

    bench/ratios.py BUILD/bench/PlotBenchmark [--repetitions 5] [--quick] [--fail-above R]
                    [-- ARGS...]

--quick runs every case once for a very short time, to show that everything works; its figures
mean nothing. --fail-above R then measures the run of the orbit that does not repeat,
BM_Run/c=-1.9/plain/N:10000000, against the plain loop, the two side by side in one run
(processor time, medians of --check-repetitions short ones, 31 by default), prints the figures
and fails when the run takes more than R times the loop in three measurements in a row. Further arguments after -- go to
the benchmark, e.g. --benchmark_filter=-BM_RunPainterBaseline/.*N:10000000$ to leave out the
slowest cases.
"""

import argparse
import json
import os
import subprocess
import sys

REFERENCE_ORBIT = "c=-1.9"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("benchmark", help="the PlotBenchmark executable")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="one short repetition per case")
    parser.add_argument("--fail-above", type=float, metavar="R",
                        help="fail when the run of c = -1.9 takes more than R times the plain loop")
    parser.add_argument("--check-repetitions", type=int, default=31)
    argv = sys.argv[1:]
    extra = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)

    report = run(args.benchmark, 1 if args.quick else args.repetitions, args.quick, extra)
    times = medians(report)

    def ratio(numerator_times, numerator, denominator_times, denominator, width=10):
        if numerator in numerator_times and denominator in denominator_times:
            return f"{numerator_times[numerator] / denominator_times[denominator]:{width}.2f}"
        return f"{'-':>{width}}"

    context = report.get("context", {})
    print(f"# {context.get('date', '')}, {context.get('num_cpus', '?')} CPUs, "
          f"{'quick check' if args.quick else f'medians of {args.repetitions} repetitions'}")
    print(f"# Bare: BM_BareOrbit of the same case; Bare-1.9: of {REFERENCE_ORBIT} in the same view "
          "and count")
    print(f"{'case':44} {'Run/Bare':>9} {'Steps/Bare':>10} {'Run/Bare-1.9':>12} "
          f"{'Steps/Bare-1.9':>14} {'Run/Plain':>9} {'Painter/Run':>11} {'Run ns/it':>10}")
    for case in sorted((case for case in times if case.count("/") == 2), key=sort_key):
        case_times = times[case]
        _, view_count = case.split("/", 1)
        reference = times.get(f"{REFERENCE_ORBIT}/{view_count}", {})
        plain = times.get(f"{REFERENCE_ORBIT}/{view_count.split('/')[1]}", {})
        per_iteration = ""
        if "BM_Run" in case_times:
            count = float(case.rpartition("N:")[2])
            per_iteration = f"{case_times['BM_Run'] * unit_ns(report, case) / count:10.3f}"
        print(f"{case:44} {ratio(case_times, 'BM_Run', case_times, 'BM_BareOrbit', 9)} "
              f"{ratio(case_times, 'BM_RunSteps', case_times, 'BM_BareOrbit')} "
              f"{ratio(case_times, 'BM_Run', reference, 'BM_BareOrbit', 12)} "
              f"{ratio(case_times, 'BM_RunSteps', reference, 'BM_BareOrbit', 14)} "
              f"{ratio(case_times, 'BM_Run', plain, 'BM_PlainStep', 9)} "
              f"{ratio(case_times, 'BM_RunPainterBaseline', case_times, 'BM_Run', 11)} "
              f"{per_iteration:>10}")
    if args.fail_above is not None:
        return check_ratio(args.benchmark, args.check_repetitions, args.fail_above)
    return 0


def run(benchmark, repetitions, quick, extra=()):
    """The benchmark's JSON report."""
    command = [benchmark, "--benchmark_format=json"]
    if quick:
        command += ["--benchmark_min_time=0.001", "--benchmark_repetitions=1"]
    else:
        command += [
            f"--benchmark_repetitions={repetitions}",
            "--benchmark_report_aggregates_only=true",
            # The repetitions of all cases in a random order, so that a spell of a busier machine
            # falls on the kinds alike rather than on one of them.
            "--benchmark_enable_random_interleaving=true",
        ]
    command += extra
    result = subprocess.run(command, stdout=subprocess.PIPE, check=True, text=True)
    return json.loads(result.stdout)


def medians(report, key="real_time"):
    """Median time per benchmark kind and case; a single repetition is its own median."""
    times = {}
    for entry in report["benchmarks"]:
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        kind, _, case = entry["run_name"].partition("/")
        times.setdefault(case, {})[kind] = entry[key]
    return times


def check_ratio(benchmark, repetitions, limit, attempts=3):
    """0 when the run of the orbit that does not repeat takes at most `limit` times the loop."""
    count = "N:10000000"
    run_case = f"{REFERENCE_ORBIT}/plain/{count}"
    plain_case = f"{REFERENCE_ORBIT}/{count}"
    pattern = f"^BM_(Run/{run_case}|PlainStep/{plain_case})$".replace(".", "[.]")
    # Processor time: what other work on the machine takes from the run and the loop alike does
    # not count. What is left is a disturbance from outside that comes and goes, which no load
    # from inside the machine reproduces; so the two take turns in short repetitions, about 0.1 s
    # each, for a spell to fall on both alike, and a ratio above the limit is measured again
    # before it counts. A run that has become slower is slower in every measurement.
    for attempt in range(1, attempts + 1):
        stolen = stolen_seconds()
        times = medians(run(benchmark, repetitions, False,
                            [f"--benchmark_filter={pattern}", "--benchmark_min_time=0.05"]),
                        "cpu_time")
        if stolen is not None:
            stolen = stolen_seconds() - stolen
        run_time = times[run_case]["BM_Run"]
        plain_time = times[plain_case]["BM_PlainStep"]
        measured = run_time / plain_time
        print(f"# BM_Run/{run_case} {run_time:.2f} ms, BM_PlainStep/{plain_case} "
              f"{plain_time:.2f} ms of processor time (medians of {repetitions}): "
              f"{measured:.3f} x the plain loop, at most {limit} allowed"
              + ("" if stolen is None else f"; {stolen:.1f} s taken by the host meanwhile"))
        if measured <= limit:
            return 0
    print(f"The run takes {measured:.3f} times the plain loop of the step, more than {limit}, "
          f"in {attempts} measurements.", file=sys.stderr)
    return 1


def stolen_seconds():
    """The processor time that the host of a virtual machine has taken from it so far, summed
    over its processors, or None where the system does not tell."""
    try:
        with open("/proc/stat", encoding="ascii") as stat:
            fields = stat.readline().split()
        return int(fields[8]) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def unit_ns(report, case):
    """Nanoseconds per reported time unit of the case's BM_Run entry."""
    for entry in report["benchmarks"]:
        if entry["run_name"] == "BM_Run/" + case:
            return {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
    return 1


def sort_key(case):
    orbit, view, count = case.split("/")
    return (orbit, view, float(count.partition(":")[2]))


if __name__ == "__main__":
    sys.exit(main())
