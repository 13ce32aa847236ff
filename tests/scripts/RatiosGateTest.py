"""The benchmark bound of bench/ratios.py against a stand-in benchmark whose figures it sets:
which measurements pass, which fail, and what it prints."""

import contextlib
import importlib.util
import io
import json
import pathlib
import stat
import tempfile
import textwrap
import unittest

RATIOS = pathlib.Path(__file__).resolve().parents[2] / "bench" / "ratios.py"
module_spec = importlib.util.spec_from_file_location("ratios", RATIOS)
ratios = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(ratios)

# Answers each run with the next ratio of its schedule: the loop's repetitions take 10 ms, the
# run's that times as much, a few repetitions of each; records the arguments it was given.
STAND_IN = textwrap.dedent("""\
    #!/usr/bin/env python3
    import json, pathlib, sys
    folder = pathlib.Path(__file__).parent
    schedule = json.loads((folder / "schedule").read_text())
    calls = folder / "calls"
    done = calls.read_text().splitlines() if calls.exists() else []
    calls.write_text("".join(line + "\\n" for line in done + [" ".join(sys.argv[1:])]))
    ratio = schedule[len(done)]
    entries = []
    for repetition in range(5):
        for name, time in (("BM_Run/c=-1.9/plain/N:10000000", 10 * ratio),
                           ("BM_PlainStep/c=-1.9/N:10000000", 10.0)):
            # One repetition far off, which the median passes over.
            time *= 3 if repetition == 0 else 1
            entries.append({"run_name": name, "run_type": "iteration", "cpu_time": time,
                            "real_time": time, "time_unit": "ms"})
    print(json.dumps({"context": {}, "benchmarks": entries}))
    """)


class BenchmarkBoundTest(unittest.TestCase):
    def check(self, schedule, limit=1.35):
        """The bound's exit status, its output and error text, and the stand-in's calls."""
        with tempfile.TemporaryDirectory() as folder:
            benchmark = pathlib.Path(folder) / "PlotBenchmark"
            benchmark.write_text(STAND_IN)
            benchmark.chmod(benchmark.stat().st_mode | stat.S_IXUSR)
            (pathlib.Path(folder) / "schedule").write_text(json.dumps(schedule))
            out, err = io.StringIO(), io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                status = ratios.check_ratio(str(benchmark), 5, limit)
            calls_file = pathlib.Path(folder) / "calls"
            calls = calls_file.read_text().splitlines() if calls_file.exists() else []
        return status, out.getvalue(), err.getvalue(), calls

    def test_measurements(self):
        cases = [
            # name, ratios measured in turn, exit status, measurements made
            ("within the bound at once", [1.14], 0, 1),
            ("exactly at the bound", [1.35], 0, 1),
            ("above once, then within", [1.40, 1.14], 0, 2),
            ("above twice, then within", [1.40, 1.38, 1.20], 0, 3),
            ("above in every measurement", [1.40, 1.50, 1.36], 1, 3),
        ]
        for name, schedule, status, measurements in cases:
            with self.subTest(name):
                got, out, err, calls = self.check(schedule)
                self.assertEqual(len(calls), measurements)
                self.assertEqual(got, status)
                # Every measurement's figures are printed, from the medians.
                printed = [line for line in out.splitlines() if " x the plain loop" in line]
                self.assertEqual(len(printed), measurements)
                for line, ratio in zip(printed, schedule):
                    self.assertIn(f"{10 * ratio:.2f} ms, BM_PlainStep", line)
                    self.assertIn(f"{ratio:.3f} x the plain loop, at most 1.35 allowed", line)
                self.assertEqual("more than 1.35, in 3 measurements" in err, status == 1)


if __name__ == "__main__":
    unittest.main()
