#!/usr/bin/env python3
"""The baseline of the load benchmark: pandas.read_csv of a tab-separated table
followed by the same scaling into 16-bit codes in numpy (0-10V range: v / 5 / 2 *
65536, rounded half to even, clamped to 0..65535; a missing cell repeats the
code before it). Prints the seconds and the sum of the codes."""
import sys
import time

import numpy as np
import pandas as pd


def main():
    path, channels = sys.argv[1], int(sys.argv[2])
    start = time.perf_counter()
    frame = pd.read_csv(path, sep="\t", header=0, dtype=np.float64)
    loaded = time.perf_counter()
    values = frame.to_numpy()[:, :channels]
    codes = np.clip(np.rint(values / 5.0 / 2.0 * 65536.0), 0, 65535)
    flat = pd.Series(codes.ravel()).ffill().fillna(0).to_numpy().astype(np.uint16)
    built = time.perf_counter()
    print(f"read_csv: {loaded - start:.4f} s")
    print(f"scaling: {built - loaded:.4f} s")
    print(f"pandas: {built - start:.4f} s")
    print(f"code sum: {int(flat.sum(dtype=np.uint64))}")


if __name__ == "__main__":
    main()
