"""pellorin from Python: the same tables, codes and board traffic as pellorin-play."""
import os
import pathlib
import re
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import pellorin

SOURCE = pathlib.Path(os.environ["PELLORIN_SOURCE"])
BIN = pathlib.Path(os.environ["PELLORIN_BIN"])
REAL = SOURCE.parent / "shared" / "testdata" / "real"
TABLES = sorted((SOURCE / "examples").glob("*.tsv")) + sorted(
    p for p in REAL.glob("*") if p.name != "SOURCES.md")


def cli(*args, env=None, cwd=None):
    return subprocess.run([str(BIN / "pellorin-play"), *map(str, args)], capture_output=True,
                          text=True, env=env, cwd=cwd)


def cli_codes(path, *options):
    run = cli(path, "--dry-run", "--quiet", "--codes", *options)
    return run.returncode, run.stdout.splitlines(), run.stderr.strip()


def test_the_recordings_are_there():
    assert REAL.is_dir() and len(TABLES) > 10


@pytest.mark.parametrize("path", TABLES, ids=lambda p: p.name)
@pytest.mark.parametrize("options", [{}, {"channels": 3, "range": "+-5V"}])
def test_codes_equal_the_command_lines(path, options):
    flags = [f for k, v in options.items() for f in ("--" + k, v)]
    status, lines, error = cli_codes(path, *flags)
    try:
        table = pellorin.read(str(path))
        hex_lines = pellorin.codes(table, hex=True, **options)
        codes = pellorin.codes(table, **options)
    except pellorin.LoadError as e:
        assert status == 1 and str(e) == error
        return
    assert status == 0, error
    assert hex_lines == lines
    assert [" ".join(f"{c:04X}" for c in row) + " " for row in codes] == lines


def test_read_options_mean_what_the_command_lines_mean():
    path = REAL / "agilent_mso7034a_csv_2ch.csv"
    plain = pellorin.read(str(path))
    assert plain.hint is not None and "try --skip-lines" in plain.hint
    options = plain.hint.split("try ")[1].split()
    kwargs = {}
    for name, value in zip(options[::2], options[1::2]):
        kwargs[name[2:].replace("-", "_")] = int(value) if value.isdigit() else value
    table = pellorin.read(str(path), **kwargs)
    assert table.hint is None
    assert pellorin.codes(table, hex=True) == cli_codes(path, *options)[1]
    assert table.summary == cli(path, "--dry-run", *options).stdout.splitlines()[0]


READINGS = [
    ("ltspice_tran_step_vout.txt", {"skip_lines": 2, "columns": "2-", "run": "all"}),
    ("ltspice_tran_step_vout.txt", {"skip_lines": 2, "columns": [2], "run": 2}),
    ("labview_lvm_multi_xcol.lvm", {"skip_lines": 23, "columns": [2, 4], "run": 1}),
    ("agilent_mso7034a_asciixy_ch1.csv", {"skip_lines": 2, "columns": [2]}),
    ("picoscope6_export_2ch_units_row.txt", {"skip_lines": 3, "time": "rate"}),
    ("picoscope6_export_2ch_units_row.txt", {"skip_lines": 3, "time": 2000}),
    ("rigol_ds1102e_csv_ch1.csv", {"skip_lines": 2, "time": 1000}),
    ("sine-2ch.tsv", {"time": "rate"}),
    ("sine-2ch.tsv", {"skip_lines": 1, "columns": "3,1"}),
]


def flags_of(reading):
    """pellorin-play's options for read()'s keywords."""
    flags = []
    for name, value in reading.items():
        if name == "time":
            flags += ["--rate", "file"] if value == "rate" else ["--resample", value]
        else:
            text = ",".join(map(str, value)) if isinstance(value, list) else value
            flags += ["--" + name.replace("_", "-"), text]
    return flags


@pytest.mark.parametrize("name,reading", READINGS,
                         ids=[" ".join([n, *map(str, flags_of(r))]) for n, r in READINGS])
def test_each_reading_gives_the_command_lines_table_and_codes(name, reading):
    path = next(p for p in TABLES if p.name == name)
    flags = flags_of(reading)
    status, lines, error = cli_codes(path, *flags)
    try:
        table = pellorin.read(str(path), **reading)
        hex_lines = pellorin.codes(table, hex=True)
    except pellorin.LoadError as e:
        assert status == 1 and str(e) == error
        return
    assert status == 0, error
    assert hex_lines == lines
    assert table.summary == cli(path, "--dry-run", *flags).stdout.splitlines()[0]
    assert (table.rate is not None) == (reading.get("time") == "rate")


def write_table(tmp_path, rows):
    path = tmp_path / "t.tsv"
    path.write_text("".join("\t".join(row) + "\n" for row in rows))
    return path


def test_volts_are_the_cells_and_an_empty_cell_is_nan(tmp_path):
    path = write_table(tmp_path, [["t", "a"], ["1", "2.5"], ["", "-1e-3"], ["3"]])
    table = pellorin.read(str(path))
    assert (table.rows, table.columns) == (4, 2)
    volts = table.volts()
    assert volts.dtype == np.float64 and volts.shape == (4, 2)
    np.testing.assert_array_equal(volts, [[np.nan, np.nan], [1, 2.5], [np.nan, -1e-3],
                                          [3, np.nan]])


def test_a_cell_that_is_no_number_raises_the_command_lines_text(tmp_path):
    path = write_table(tmp_path, [["1", "2"], ["3", "x4"]])
    table = pellorin.read(str(path))
    for call in (table.volts, lambda: pellorin.codes(table)):
        with pytest.raises(pellorin.ConversionError) as raised:
            call()
        assert (raised.value.line, raised.value.column, raised.value.cell) == (2, 2, "x4")
        assert str(raised.value) == cli_codes(path)[2]
    assert table.warnings and table.warnings[0].line == 2


def table_codes(tmp_path, volts, **options):
    """The codes of the same volts written as a table's cells (NaN as an empty cell)."""
    rows = [["" if np.isnan(v) else repr(float(v)) for v in row] for row in volts]
    return pellorin.codes(pellorin.read(str(write_table(tmp_path, rows))), **options)


DTYPES = ["float64", "float32", ">f8", "float16", "int8", "int16", "int32", "int64", "uint8",
          "uint16", "uint64"]


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("order", ["C", "F", "view"])
def test_arrays_of_every_dtype_and_order_give_the_tables_codes(tmp_path, dtype, order):
    rng = np.random.default_rng(7)
    wide = rng.uniform(-12, 12, size=(60, 10))
    if np.dtype(dtype).kind in "iu":
        wide = np.round(wide)
    if np.dtype(dtype).kind == "u":
        wide = np.abs(wide)
    array = wide.astype(dtype, order="F" if order == "F" else "C")
    if order == "view":
        array = array[::3, 1::2]
    expected = table_codes(tmp_path, array.astype(np.float64), channels=7, range="+-10V")
    np.testing.assert_array_equal(pellorin.codes(array, channels=7, range="+-10V"), expected)


def test_nan_repeats_the_code_before_it_and_inf_clips(tmp_path):
    volts = np.array([[np.nan, 1.0, 2.0], [3.0, np.nan, np.nan], [np.nan, np.nan, 4.0]])
    np.testing.assert_array_equal(pellorin.codes(volts, channels=4),
                                  table_codes(tmp_path, volts, channels=4))
    infinite = pellorin.codes(np.array([[np.inf, -np.inf]]), channels=2, range="+-5V")
    assert infinite.tolist() == [[65535, 0]]


def test_column_ranges_give_each_column_its_range(tmp_path):
    volts = np.array([[2.5, 2.5, -5.0]])
    codes = pellorin.codes(volts, channels=3, column_ranges=["0-5V", "+-5V", "0-10V"])
    assert codes.tolist() == [[32768, 49152, 0]]


BAD = [
    (lambda t: pellorin.codes(t, channels=0), ValueError, "channels"),
    (lambda t: pellorin.codes(t, channels="8"), TypeError, "channels"),
    (lambda t: pellorin.codes(t, range="3V"), ValueError, "range"),
    (lambda t: pellorin.codes(t, range=5), TypeError, "range"),
    (lambda t: pellorin.codes(t, column_ranges=["0-5V"]), ValueError, "column_ranges"),
    (lambda t: pellorin.codes(t, column_ranges=["0-5V", "7V"]), ValueError, "column_ranges"),
    (lambda t: pellorin.codes(np.zeros(4)), ValueError, "source"),
    (lambda t: pellorin.codes(np.array([["a"]])), TypeError, "source"),
    (lambda t: pellorin.codes([[1.0]]), TypeError, "source"),
    (lambda t: pellorin.read(t.name, run=0), ValueError, "run"),
    (lambda t: pellorin.read(t.name, columns="x"), ValueError, "columns"),
    (lambda t: pellorin.read(t.name, time="file"), TypeError, "time"),
    (lambda t: pellorin.play(t, rate=100), ValueError, "rate"),
    (lambda t: pellorin.play(t, rate=1000.5), TypeError, "rate"),
    (lambda t: pellorin.play(t, loops=0), ValueError, "loops"),
    (lambda t: pellorin.play(t, seconds=-1), ValueError, "seconds"),
    (lambda t: pellorin.play(t, idle="off"), TypeError, "idle"),
    (lambda t: pellorin.play(t, idle=99), ValueError, "idle"),
    (lambda t: pellorin.play(t, once=True, forever=True), ValueError, "once"),
]


@pytest.mark.parametrize("call,error,name", BAD)
def test_bad_arguments_name_the_argument(call, error, name):
    table = pellorin.read(str(SOURCE / "examples" / "sine-2ch.tsv"))
    with pytest.raises(error, match=re.escape(name)):
        call(table)


def test_a_missing_file_raises_load_error_with_the_command_lines_text():
    with pytest.raises(pellorin.LoadError) as raised:
        pellorin.read("missing.tsv")
    assert str(raised.value) == cli("missing.tsv", "--dry-run").stderr.strip()


def run_python(code, **env):
    """Runs code in a fresh interpreter: the simulated board reads its settings at load."""
    full = dict(os.environ, **env)
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, env=full, timeout=60)


def captured_scans(path):
    return [line.split("\t") for line in path.read_text().splitlines()
            if not line.startswith("#")]


@pytest.mark.parametrize("options", [
    {"loops": 3, "rate": 2000, "idle": -1.5, "range": "+-5V", "channels": 3},
    {"once": True},
    {"seconds": 0.05, "rate": 1000},
])
def test_a_play_sends_what_the_command_line_sends(tmp_path, options):
    table = SOURCE / "examples" / "sine-2ch.tsv"
    flags = []
    for name, value in options.items():
        flags += ["--" + name] if value is True else ["--" + name, str(value)]
    mine, theirs = tmp_path / "py.tsv", tmp_path / "cli.tsv"
    run = run_python(f"""
        import pellorin
        r = pellorin.play(pellorin.read({str(table)!r}), **{options!r})
        print(r.scans, r.blocks, r.status)
        """, TALVEX_SIM_CAPTURE=str(mine))
    assert run.returncode == 0, run.stderr
    assert cli(table, *flags, env=dict(os.environ, TALVEX_SIM_CAPTURE=str(theirs))).returncode == 0
    assert captured_scans(mine) == captured_scans(theirs)
    scans, blocks, status = map(int, run.stdout.split())
    played = len(captured_scans(mine)) - (20 if "idle" in options else 0)
    assert (scans, status) == (played, 0) and blocks == -(-played // 20)


def test_an_array_plays_as_the_same_table(tmp_path):
    volts = np.linspace(-4, 9, 90).reshape(45, 2)
    table = write_table(tmp_path, [[repr(v) for v in row] for row in volts])
    np.save(tmp_path / "v.npy", volts)
    mine, theirs = tmp_path / "py.tsv", tmp_path / "cli.tsv"
    run = run_python(f"""
        import numpy, pellorin
        pellorin.play(numpy.load({str(tmp_path / 'v.npy')!r}), loops=2, channels=2)
        """, TALVEX_SIM_CAPTURE=str(mine))
    assert run.returncode == 0, run.stderr
    cli(table, "--loops", 2, "--channels", 2, env=dict(os.environ, TALVEX_SIM_CAPTURE=str(theirs)))
    assert captured_scans(mine) == captured_scans(theirs) and len(captured_scans(mine)) == 90


def test_keyboard_interrupt_ends_forever_with_the_idle_level(tmp_path):
    capture = tmp_path / "cap.tsv"
    run = run_python(f"""
        import os, signal, threading, pellorin
        table = pellorin.read({str(SOURCE / 'examples' / 'sine-2ch.tsv')!r})
        threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
        try:
            pellorin.play(table, forever=True, idle=2.5, channels=2)
        except KeyboardInterrupt:
            print("interrupted")
        """, TALVEX_SIM_CAPTURE=str(capture))
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == "interrupted"
    scans = captured_scans(capture)
    assert len(scans) > 201
    idle = str(pellorin.codes(np.array([[2.5]]), channels=1)[0, 0])
    assert [s[1:] for s in scans[-20:]] == [[idle, idle]] * 20
    assert scans[-21][1:] != [idle, idle]


@pytest.mark.parametrize("fail,call", [("DACSetBoardRange=1167", "DACSetBoardRange"),
                                       ("DACOutputProcess@2=1167", "DACOutputProcess")])
def test_a_board_failure_raises_board_error(fail, call):
    run = run_python(f"""
        import pellorin
        try:
            pellorin.play(pellorin.read({str(SOURCE / 'examples' / 'sine-2ch.tsv')!r}))
        except pellorin.BoardError as e:
            print(e.status, e.call, e.meaning, sep="|")
            print(e)
        """, TALVEX_SIM_FAIL=fail)
    assert run.returncode == 0, run.stderr
    first, text = run.stdout.splitlines()
    assert first == f"1167|{call}|the board is not connected"
    assert "1167" in text and call in text


def test_the_readmes_example_runs():
    readme = (SOURCE / "python" / "README.md").read_text()
    example = re.search(r"```python\n(.*?)```", readme, re.S).group(1)
    assert len(example.strip().splitlines()) == 5
    run = run_python(example.replace("examples/", str(SOURCE / "examples") + "/"))
    assert run.returncode == 0, run.stderr
    assert "200 Rows" in run.stdout and "scans=400 " in run.stdout


def test_importing_loads_no_qt():
    run = run_python("""
        import pellorin
        print(sum("Qt" in line for line in open("/proc/self/maps")))
        """)
    assert run.stdout.strip() == "0", run.stderr


def test_a_background_player_plays_while_the_script_goes_on(tmp_path):
    capture = tmp_path / "cap.tsv"
    run = run_python(f"""
        import time, pellorin
        table = pellorin.read({str(SOURCE / 'examples' / 'sine-2ch.tsv')!r})
        with pellorin.Player() as player:
            player.start(table, forever=True, idle=2.5, channels=2)
            while player.position.blocks < 30:
                time.sleep(0.01)
            assert player.running and player.position.rows == 201
            result = player.stop()
        print(result.scans, result.passes, player.running)
        print(player.start(table, loops=2, channels=2).wait().scans)
        """, TALVEX_SIM_CAPTURE=str(capture))
    assert run.returncode == 0, run.stderr
    first, second = run.stdout.splitlines()
    scans, passes, running = first.split()
    assert int(scans) >= 600 and int(passes) == int(scans) // 201 and running == "False"
    assert second == "402"
    scans = captured_scans(capture)
    restarts = [i for i, scan in enumerate(scans) if scan[0] == "0"]
    assert len(restarts) == 2 and len(scans) - restarts[1] == 402
    idle = str(pellorin.codes(np.array([[2.5]]), channels=1)[0, 0])
    assert scans[restarts[1] - 1][1:] == [idle, idle]


def reference_codes(volts, channels, bottom, span):
    """Scan-order codes with every NaN (and missing channel) taking the code before it."""
    wide = np.full((volts.shape[0], channels), np.nan)
    wide[:, :min(channels, volts.shape[1])] = volts[:, :channels]
    flat = wide.ravel()
    codes = np.clip(np.rint((flat - bottom) / span * 65536), 0, 65535)
    valued = ~np.isnan(flat)
    last = np.maximum.accumulate(np.where(valued, np.arange(flat.size), -1))
    zero = np.clip(np.rint(-bottom / span * 65536), 0, 65535)
    return np.where(last < 0, zero, codes[np.maximum(last, 0)]).astype(np.uint16).reshape(wide.shape)


@pytest.mark.parametrize("rows,gap", [(150_001, (75_000, 75_003)), (150_001, (0, 75_001))])
def test_a_large_array_carries_the_code_before_across_its_halves(rows, gap):
    volts = np.random.default_rng(3).uniform(-11, 11, size=(rows, 3))
    volts[gap[0]:gap[1]] = np.nan
    volts[10, 1] = np.nan
    np.testing.assert_array_equal(pellorin.codes(volts, channels=4, range="+-10V"),
                                  reference_codes(volts, 4, -10, 20))


@pytest.mark.parametrize("first", ["codes", "rows"])
def test_a_table_holds_what_the_file_held_when_read(tmp_path, first):
    path = tmp_path / "t.tsv"
    path.write_text("1\t2\n3\t4\n")
    table = pellorin.read(str(path))
    path.write_text("9\n")
    if first == "rows":
        assert (table.rows, table.columns) == (2, 2)
    assert pellorin.codes(table, channels=2).tolist() == [[6554, 13107], [19661, 26214]]
    assert table.summary == "t.tsv - 2 Rows, 2 Cols"


def test_a_file_that_holds_no_table_raises_the_command_lines_text_on_first_use(tmp_path):
    path = tmp_path / "empty.tsv"
    path.write_text("")
    table = pellorin.read(str(path))
    for use in (lambda: table.rows, lambda: pellorin.codes(table)):
        with pytest.raises(pellorin.LoadError) as raised:
            use()
        assert str(raised.value) == cli(path, "--dry-run").stderr.strip()
