#!/usr/bin/env python3
"""Prints our loader's time beside pandas' read_csv for the same log files.

Arguments: triples of RECORDS FILE JSON, where JSON is graf_bench's
--benchmark_format=json output of BM_LoaderFile over FILE. Called by
compare_loaders.sh.
"""
import json
import statistics
import sys
import time

import pandas

RUNS = 5          # medians of this many runs, as graf_bench reports
MIN_SECONDS = 0.5  # each run repeats the read for at least this much CPU time


def pandas_ms(path, records):
    """Median over RUNS of the mean process CPU time of one read_csv, in ms."""
    runs = []
    for _ in range(RUNS):
        reads = 0
        start = time.process_time()
        while True:
            frame = pandas.read_csv(path, header=None, engine="c")
            reads += 1
            spent = time.process_time() - start
            if spent >= MIN_SECONDS:
                break
        if len(frame) != records:
            sys.exit(f"pandas read {len(frame)} rows of {path}, not {records}")
        runs.append(spent / reads * 1000)
    return statistics.median(runs)


def ours_ms(json_path):
    """The median CPU time graf_bench reported for BM_LoaderFile, in ms."""
    with open(json_path) as f:
        report = json.load(f)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"{json_path}: {b['name']}: {b.get('error_message')}")
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            return b["cpu_time"] * scale[b["time_unit"]]
    sys.exit(f"{json_path}: no median of BM_LoaderFile")


def main(args):
    if not args or len(args) % 3:
        sys.exit("usage: compare_loaders.py RECORDS FILE JSON [RECORDS FILE JSON ...]")
    print(f"pandas {pandas.__version__}, read_csv(header=None, engine='c'); "
          f"process CPU time, median of {RUNS} runs")
    print(f"{'records':>10}  {'ours ms':>10}  {'pandas ms':>10}  ours x faster (pandas/ours)")
    for i in range(0, len(args), 3):
        records, path, json_path = int(args[i]), args[i + 1], args[i + 2]
        ours = ours_ms(json_path)
        theirs = pandas_ms(path, records)
        print(f"{records:>10,}  {ours:>10.2f}  {theirs:>10.2f}  {theirs / ours:>10.2f}x")


if __name__ == "__main__":
    main(sys.argv[1:])
