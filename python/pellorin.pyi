"""Reads tables of volts, converts them into a DAC board's codes and plays them, as
pellorin-play does; numpy arrays in and out."""
import os
from typing import NamedTuple, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

class LoadError(ValueError):
    """A table that cannot be read: 'FILE: reason'."""

class ConversionError(LoadError):
    """A cell that is not a number: 'FILE:LINE:COL: 'x' is not a valid floating point value'."""
    line: int
    column: int
    cell: str

class BoardError(RuntimeError):
    """A board call that failed."""
    status: int
    meaning: Optional[str]
    call: str

class Warning(NamedTuple):
    """A warning pellorin-play prints before a Play."""
    line: Optional[int]
    column: Optional[int]
    text: str

class Table:
    """A table read as pellorin-play reads it."""
    @property
    def rows(self) -> int: ...
    @property
    def columns(self) -> int: ...
    @property
    def summary(self) -> str: ...
    @property
    def hint(self) -> Optional[str]: ...
    @property
    def rate(self) -> Optional[int]: ...
    @property
    def name(self) -> str: ...
    @property
    def warnings(self) -> list[Warning]: ...
    def volts(self) -> npt.NDArray[np.float64]:
        """The table in volts (rows x columns); an empty cell is NaN."""

class PlayResult:
    """What a Play did."""
    @property
    def scans(self) -> int: ...
    @property
    def blocks(self) -> int: ...
    @property
    def passes(self) -> int: ...
    @property
    def status(self) -> int: ...
    @property
    def meaning(self) -> Optional[str]: ...
    @property
    def seconds(self) -> float: ...

Source = Union[Table, npt.NDArray[np.generic]]

def read(path: str, skip_lines: int = 0, columns: Union[str, Sequence[int], None] = None,
         run: Union[int, str, None] = None, time: Union[str, int, None] = None) -> Table:
    """Reads a table as pellorin-play does (--skip-lines, --columns, --run, --rate file /
    --resample)."""

def codes(source: Source, channels: int = 8, range: str = "0-10V",
          column_ranges: Optional[Sequence[str]] = None,
          hex: bool = False) -> Union[npt.NDArray[np.uint16], list[str]]:
    """The codes the board receives (scans x channels), or with hex=True the raw-data lines."""

def play(source: Source, channels: int = 8, range: str = "0-10V", rate: Optional[int] = None,
         loops: int = 1, seconds: Optional[float] = None, forever: bool = False,
         idle: Union[str, float] = "hold", once: bool = False,
         column_ranges: Optional[Sequence[str]] = None) -> PlayResult:
    """Plays source to the board as pellorin-play does with the same options."""

def plot(source: Source, path: Union[str, "os.PathLike[str]"], channels: int = 8,
         range: str = "0-10V", rate: Optional[int] = None, lanes: Optional[bool] = None,
         show: Union[str, Sequence[int], None] = None, from_row: Optional[int] = None,
         to_row: Optional[int] = None, width: int = 1200, height: int = 400) -> None:
    """Draws pellorin-play --plot's picture of source into the PNG file path (--lanes /
    --overlaid, --show, --from, --to, --width, --height); never onto the table it shows."""

class Position:
    """Where a background Play is."""
    @property
    def streaming(self) -> bool: ...
    @property
    def rows(self) -> int: ...
    @property
    def row(self) -> int: ...
    @property
    def pass_(self) -> int: ...
    @property
    def blocks(self) -> int: ...

class Player:
    """Plays in the background; a context manager that stops the Play on leaving."""
    def __init__(self) -> None: ...
    def start(self, source: Source, channels: int = 8, range: str = "0-10V",
              rate: Optional[int] = None, loops: int = 1, seconds: Optional[float] = None,
              forever: bool = False, idle: Union[str, float] = "hold", once: bool = False,
              column_ranges: Optional[Sequence[str]] = None) -> "Player":
        """Starts a Play with play()'s arguments and returns at once."""
    @property
    def position(self) -> Position: ...
    @property
    def running(self) -> bool: ...
    def wait(self) -> Optional[PlayResult]:
        """Waits until the Play ends by itself."""
    def stop(self) -> Optional[PlayResult]:
        """Ends the Play after its current block, the idle block sent."""
    def __enter__(self) -> "Player": ...
    def __exit__(self, *args: object) -> bool: ...
