"""pellorin.plot: pellorin-play --plot's picture, through the same drawing module."""
import os
import re

import numpy as np
import pytest

import pellorin
from test_pellorin import REAL, SOURCE, cli, run_python

pytestmark = pytest.mark.skipif(not hasattr(pellorin, "plot"), reason="a build without Qt")

SINE = SOURCE / "examples" / "sine-2ch.tsv"
PICO = REAL / "picoscope6_export_2ch_units_row.txt"


def flags_of(options):
    names = {"from_row": "--from", "to_row": "--to"}
    flags = []
    for name, value in options.items():
        if name == "lanes":
            flags.append("--lanes" if value else "--overlaid")
        elif name == "show":
            flags += ["--show", ",".join(map(str, value))]
        else:
            flags += [names.get(name, "--" + name), str(value)]
    return flags


@pytest.mark.parametrize("path,read,options", [
    (SINE, {}, {}),
    (SINE, {}, {"lanes": True, "show": [2], "from_row": 10, "to_row": 100, "width": 640,
                "height": 300}),
    (SINE, {"skip_lines": 1}, {"channels": 5, "range": "+-5V", "rate": 4000, "lanes": False}),
    (PICO, {"skip_lines": 3, "columns": "2-"}, {"channels": 2, "from_row": 50}),
], ids=["default", "lanes-window", "overlaid-range", "recording"])
def test_the_picture_is_the_command_lines(tmp_path, path, read, options):
    mine, theirs = tmp_path / "py.png", tmp_path / "cli.png"
    pellorin.plot(pellorin.read(str(path), **read), str(mine), **options)
    reading = [f for k, v in read.items() for f in ("--" + k.replace("_", "-"), str(v))]
    run = cli(path, *reading, "--plot", theirs, "--quiet", *flags_of(options))
    assert run.returncode == 0, run.stderr
    assert mine.read_bytes() == theirs.read_bytes()


def test_an_array_is_drawn_as_the_table_it_would_be_written_as(tmp_path):
    volts = np.random.default_rng(3).normal(0, 4, size=(500, 3))
    volts[7, 1] = np.nan
    volts[9, 0] = np.inf
    # float32 volts widened to float64 draw as those float64 values; inf clips.
    (tmp_path / "array").write_text("".join(
        "\t".join("" if np.isnan(v) else repr(min(max(float(v), -1e308), 1e308)) for v in row)
        + "\n" for row in volts.astype(np.float32).astype(np.float64)))
    pellorin.plot(np.asfortranarray(volts.astype(np.float32)), tmp_path / "py.png", range="+-10V")
    run = cli("array", "--range", "+-10V", "--plot", "cli.png", "--quiet", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    assert (tmp_path / "py.png").read_bytes() == (tmp_path / "cli.png").read_bytes()


def test_it_never_writes_onto_the_table_it_shows(tmp_path):
    table = tmp_path / "t.tsv"
    table.write_text("1\t2\n3\t4\n")
    link = tmp_path / "link.png"
    link.symlink_to(table)
    loaded = pellorin.read(str(table))
    for target in (table, link):
        with pytest.raises(ValueError, match=r"^path .*: refusing to write the picture onto "
                                             r"the table .*t\.tsv \(the same file\)$"):
            pellorin.plot(loaded, target)
    assert table.read_text() == "1\t2\n3\t4\n"


@pytest.mark.parametrize("options,error,text", [
    ({"width": 5}, ValueError, "width must be a whole number of pixels"),
    ({"height": 2.5}, TypeError, "height"),
    ({"from_row": 999}, ValueError, "from_row 999: the table plays 201 rows"),
    ({"from_row": 5, "to_row": 2}, ValueError, "to_row 2 comes before from_row 5"),
    ({"show": [9]}, ValueError, "show"),
    ({"show": 3}, TypeError, "show"),
    ({"lanes": 1}, TypeError, "lanes"),
    ({"rate": 50}, ValueError, "rate"),
    ({"channels": 17}, ValueError, "channels"),
])
def test_bad_arguments_name_the_argument(tmp_path, options, error, text):
    with pytest.raises(error, match=re.escape(text)):
        pellorin.plot(pellorin.read(str(SINE)), tmp_path / "out.png", **options)
    assert not (tmp_path / "out.png").exists()


def test_an_unwritable_picture_names_the_file_and_the_reason(tmp_path):
    with pytest.raises(OSError, match="missing/out.png: cannot write the picture: No such file"):
        pellorin.plot(pellorin.read(str(SINE)), str(tmp_path / "missing" / "out.png"))


def test_qt_is_loaded_by_the_first_picture_only(tmp_path):
    run = run_python(f"""
        import pellorin
        qt = lambda: sum("Qt" in line for line in open("/proc/self/maps"))
        before = qt()
        pellorin.plot(pellorin.read({str(SINE)!r}), {str(tmp_path / 'a.png')!r})
        print(before, qt() > 0)
        """)
    assert run.stdout.split() == ["0", "True"], run.stderr
