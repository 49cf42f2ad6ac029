#!/usr/bin/env python3
"""The Python module against pellorin-play and numpy, as ratios in one run.

  bench/python_bench.py [BUILD_DIR]     (default: build; RUNS, ROWS, COLS from the environment)

read: fresh processes, interleaved, medians of wall and CPU time (user + system, the steadier
      figure on a busy machine): `pellorin.codes(pellorin.read(F), channels=COLS)` against
      `pellorin-play F --dry-run --quiet --channels COLS` (target <= 1.3) and against
      bench/pandas_load.py (pandas.read_csv + the same scaling in numpy; target >= 5x faster;
      python3-pandas is installed with apt-get when missing, for the benchmark only); the code
      sums must agree; and the same calls inside this interpreter (numpy imported)
codes: in one process, `pellorin.codes(a)` of a ROWS x COLS float64 array against the numpy
       expression that scales and rounds the same way (target <= 1.5; codes must agree)
fresh: what the fresh process's read+codes is made of: the interpreter's start (`python3 -c
       pass`), numpy's import, pellorin's, and the work as the fresh process times it (with
       numpy's import beside the conversion, and with numpy imported first), against
       pellorin-play's whole run
volts: in a fresh process, the peak resident memory volts() adds (the peak reset through
       /proc/self/clear_refs first) over one float64 array of the table's size (target <= 1),
       of a table already made, and of one made by volts() itself (beside what making the
       table alone adds)
import: `python3 -c 'import pellorin'` against `python3 -c pass` (the difference, in ms), and
        that importing maps no Qt library
"""
import os
import pathlib
import resource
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


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command):
    """Wall and CPU seconds of a fresh process, and what it printed."""
    start, cpu = time.perf_counter(), children_cpu()
    out = subprocess.run(command, check=True, env=env, stdout=subprocess.PIPE, text=True).stdout
    return time.perf_counter() - start, children_cpu() - cpu, out


def median_of(*commands):
    """Per command: median wall, median CPU, the last output."""
    walls, cpus, outs = [[] for _ in commands], [[] for _ in commands], [""] * len(commands)
    for _ in range(runs):  # interleaved, so a busy moment hits them all
        for i, command in enumerate(commands):
            w, c, outs[i] = timed(command)
            walls[i].append(w)
            cpus[i].append(c)
    return [(statistics.median(w), statistics.median(c), o) for w, c, o in zip(walls, cpus, outs)]


def ensure_pandas():
    if subprocess.run([sys.executable, "-c", "import pandas"], capture_output=True).returncode:
        print("python_bench: installing python3-pandas for the benchmark", file=sys.stderr)
        subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "install", "-y", "-qq",
                        "--no-install-recommends", "python3-pandas"], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                       stdout=subprocess.DEVNULL)


def code_sum(out):
    return int(next(line for line in out.splitlines() if line.startswith("code sum:")).split()[-1])


table = pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / f"pellorin-bench-{rows}x{cols}.tsv"
if not table.exists():
    subprocess.run([str(build / "bin" / "gen-table"), str(rows), str(cols), str(table)],
                   check=True)
ensure_pandas()
# The fresh processes time their own work too: after `import pellorin`, read+codes (numpy's import,
# which the codes' array needs, runs in codes() beside the conversion), and in a process that
# imported numpy first, read+codes alone.
FRESH = ("import sys, time; {first}import pellorin; start = time.perf_counter(); "
         "c = pellorin.codes(pellorin.read(sys.argv[1]), channels=int(sys.argv[2])); "
         "work = time.perf_counter() - start; "
         "print('code sum:', int(c.sum(dtype='uint64'))); print('work:', work)")


def work_of(out):
    return float(next(line for line in out.splitlines() if line.startswith("work:")).split()[-1])


fresh_command = [sys.executable, "-c", FRESH.format(first=""), str(table), str(cols)]
numpy_first_command = [sys.executable, "-c", FRESH.format(first="import numpy; "), str(table),
                       str(cols)]
ours, alone, cli, pandas = median_of(
    fresh_command, numpy_first_command,
    [str(build / "bin" / "pellorin-play"), str(table), "--dry-run", "--quiet", "--channels",
     str(cols)],
    [sys.executable, str(root / "bench" / "pandas_load.py"), str(table), str(cols)])
print(f"read+codes {ours[0]:.3f} s ({ours[1]:.3f} s CPU), pellorin-play --dry-run --quiet "
      f"{cli[0]:.3f} s ({cli[1]:.3f} s CPU): ratio {ours[0] / cli[0]:.2f} wall, "
      f"{ours[1] / cli[1]:.2f} CPU (target <= 1.3)")
print(f"pandas.read_csv + numpy {pandas[0]:.3f} s ({pandas[1]:.3f} s CPU): read+codes "
      f"{pandas[0] / ours[0]:.1f}x faster wall, {pandas[1] / ours[1]:.1f}x CPU (target >= 5)")
assert code_sum(ours[2]) == code_sum(pandas[2]), "the code sums of pellorin and pandas differ"
assert code_sum(alone[2]) == code_sum(pandas[2]), "the code sums of pellorin and pandas differ"
cli_cpu, cli = cli[1], cli[0]

# Inside this interpreter (numpy imported), interleaved with pellorin-play's whole run.
inside, plays = [], []
for _ in range(runs):
    start = time.perf_counter()
    pellorin.codes(pellorin.read(str(table)), channels=cols)
    inside.append(time.perf_counter() - start)
    plays.append(timed([str(build / "bin" / "pellorin-play"), str(table), "--dry-run", "--quiet",
                        "--channels", str(cols)])[0])
inside, play = statistics.median(inside), statistics.median(plays)
print(f"read+codes inside an interpreter that has imported numpy {inside:.3f} s: ratio "
      f"{inside / play:.2f} to pellorin-play's whole run ({play:.3f} s in the same runs)")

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

(imported, _, _), (bare, _, _), (with_numpy, _, _), (both, _, _) = median_of(
    [sys.executable, "-c", "import pellorin"], [sys.executable, "-c", "pass"],
    [sys.executable, "-c", "import numpy"], [sys.executable, "-c", "import numpy, pellorin"])
print(f"import {1000 * (imported - bare):.0f} ms over a bare interpreter "
      f"({imported / bare:.2f} x its start; target <= 100 ms)")
# The work as the fresh processes time it themselves, interleaved with pellorin-play again.
works, plays = [], []
for _ in range(runs):
    works.append((work_of(timed(fresh_command)[2]), work_of(timed(numpy_first_command)[2])))
    plays.append(timed([str(build / "bin" / "pellorin-play"), str(table), "--dry-run", "--quiet",
                        "--channels", str(cols)])[0])
work = statistics.median(w for w, _ in works)
work_alone = statistics.median(w for _, w in works)
play = statistics.median(plays)
print(f"fresh read+codes {ours[0]:.3f} s = interpreter start {bare:.3f} s + numpy's import "
      f"{with_numpy - bare:.3f} s + pellorin's {both - with_numpy:.3f} s + the work; timed "
      f"inside the fresh process: the work with numpy's import beside it {work:.3f} s "
      f"({work / play:.2f} x pellorin-play's whole run, {play:.3f} s in the same runs), the work "
      f"with numpy imported first {work_alone:.3f} s ({work_alone / play:.2f} x)")
print(f"the whole process with numpy imported first {alone[0]:.3f} s ({alone[1]:.3f} s CPU): "
      f"{alone[0] / cli:.2f} x pellorin-play wall, {alone[1] / cli_cpu:.2f} x CPU")
qt = subprocess.run([sys.executable, "-c", "import pellorin; print(sum('libQt' in line for line "
                     "in open('/proc/self/maps')))"], env=env, check=True, stdout=subprocess.PIPE,
                    text=True).stdout.strip()
print(f"Qt libraries mapped after the import: {qt} (must be 0)")

VOLTS_PEAK = """
import sys, numpy, pellorin
def kib(field):
    return next(int(l.split()[1]) for l in open('/proc/self/status') if l.startswith(field))
table = pellorin.read(sys.argv[1])
made = 0
if sys.argv[2] == 'made':
    before = kib('VmRSS:')
    open('/proc/self/clear_refs', 'w').write('5')
    table.rows
    made = (kib('VmHWM:') - before) * 1024
before = kib('VmRSS:')
open('/proc/self/clear_refs', 'w').write('5')
volts = table.volts()
print((kib('VmHWM:') - before) * 1024, volts.nbytes, made)
"""
table_made = 0
for state in ("made", "first"):
    added, array, made = map(int, subprocess.run(
        [sys.executable, "-c", VOLTS_PEAK, str(table), state], env=env, check=True,
        stdout=subprocess.PIPE, text=True).stdout.split())
    table_made = made or table_made
    what = ("a table already made" if state == "made" else
            f"a table volts() makes (making the table alone, as table.rows does: "
            f"{table_made / array:.2f} x)")
    print(f"volts() of {what}: peak memory added {added / 2**20:.0f} MiB = "
          f"{added / array:.2f} x one float64 array of the table ({array / 2**20:.0f} MiB; "
          "target <= 1)")
