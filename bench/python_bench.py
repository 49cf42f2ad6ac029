#!/usr/bin/env python3
"""The Python module against pellorin-play and numpy, as ratios in one run.

  bench/python_bench.py [BUILD_DIR]     (default: build; RUNS, ROWS, COLS from the environment)

read: fresh processes, medians: `pellorin.codes(pellorin.read(F), channels=COLS)` against
      `pellorin-play F --dry-run --quiet --channels COLS` (target <= 1.3); and the same calls
      inside this interpreter (numpy imported) against that run
codes: in one process, `pellorin.codes(a)` of a ROWS x COLS float64 array against the numpy
       expression that scales and rounds the same way (target <= 1.5; codes must agree)
import: `python3 -c 'import pellorin'` against `python3 -c pass` (the difference, in ms)
"""
import os
import pathlib
import statistics
import subprocess
import sys
import time

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
runs = int(os.environ.get("RUNS", "5"))
rows = int(os.environ.get("ROWS", "1400000"))
cols = int(os.environ.get("COLS", "16"))
env = dict(os.environ, PYTHONPATH=str(build / "python"))
sys.path.insert(0, str(build / "python"))
import numpy as np  # noqa: E402
import pellorin  # noqa: E402


def wall(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def median_of(*commands):
    times = [[] for _ in commands]
    for _ in range(runs):  # interleaved, so a busy moment hits both
        for i, command in enumerate(commands):
            times[i].append(wall(command))
    return [statistics.median(t) for t in times]


table = pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / f"pellorin-bench-{rows}x{cols}.tsv"
if not table.exists():
    subprocess.run([str(build / "bin" / "gen-table"), str(rows), str(cols), str(table)],
                   check=True)
ours, cli = median_of(
    [sys.executable, "-c",
     f"import pellorin; pellorin.codes(pellorin.read({str(table)!r}), channels={cols})"],
    [str(build / "bin" / "pellorin-play"), str(table), "--dry-run", "--quiet", "--channels",
     str(cols)])
print(f"read+codes {ours:.3f} s, pellorin-play --dry-run --quiet {cli:.3f} s: "
      f"ratio {ours / cli:.2f} (target <= 1.3)")

inside = []
for _ in range(runs):
    start = time.perf_counter()
    pellorin.codes(pellorin.read(str(table)), channels=cols)
    inside.append(time.perf_counter() - start)
inside = statistics.median(inside)
print(f"read+codes inside an interpreter that has imported numpy {inside:.3f} s: ratio "
      f"{inside / cli:.2f} to pellorin-play's whole run")

volts = np.random.default_rng(1).uniform(-1, 11, size=(rows, cols))


def numpy_codes(a):
    return np.clip(np.rint(a / 10 * 65536), 0, 65535).astype(np.uint16)


mine, theirs = [], []
for _ in range(runs):
    start = time.perf_counter()
    codes = pellorin.codes(volts, channels=cols)
    mine.append(time.perf_counter() - start)
    start = time.perf_counter()
    expected = numpy_codes(volts)
    theirs.append(time.perf_counter() - start)
assert np.array_equal(codes, expected), "the codes differ from numpy's"
a, b = statistics.median(mine), statistics.median(theirs)
print(f"codes(array) {a:.3f} s, numpy {b:.3f} s: ratio {a / b:.2f} (target <= 1.5), "
      "codes equal")

imported, bare = median_of([sys.executable, "-c", "import pellorin"],
                           [sys.executable, "-c", "pass"])
print(f"import {1000 * (imported - bare):.0f} ms over a bare interpreter "
      f"({imported / bare:.2f} x its start; target <= 100 ms)")
