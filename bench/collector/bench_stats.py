#!/usr/bin/env python3
"""Load run of the statistics collector: wrk POSTs records over loopback at 1, 16 and 64 connections, into SQLite
and into PostgreSQL (a throw-away cluster, durable commits), and prints records stored per second, the median and
99th percentile answer times, and whether every acknowledged record is in the database.

    python3 bench/collector/bench_stats.py build/release/tarrowick-stats [--seconds 10] [--only sqlite]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "program"))
from collector import Cluster, Collector  # noqa: E402


def count(c):
    return c.summary(1)["games"]


def run(exe, database, seconds, label, *extra):
    c = Collector(exe, database, "--rate", "0", "--max-connections", "256", *extra)
    rows = []
    try:
        for connections in (1, 16, 64):
            before = count(c)
            threads = min(connections, 4)
            r = subprocess.run(["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--latency",
                                "-s", os.path.join(here, "post.lua"), "http://127.0.0.1:%d" % c.port],
                               capture_output=True, text=True, timeout=seconds + 60)
            m = re.search(r"RESULT stored=(\d+) refused=(\d+) errors=(\d+) p50_us=(\d+) p99_us=(\d+) seconds=([\d.]+)",
                          r.stdout)
            if not m:
                raise SystemExit("wrk said: " + r.stdout + r.stderr)
            stored, refused, errors, p50, p99 = (int(m.group(i)) for i in range(1, 6))
            secs = float(m.group(6))
            in_db = count(c) - before
            rows.append((label, connections, stored / secs, p50 / 1000, p99 / 1000, stored, in_db, refused, errors))
    finally:
        c.stop()
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--only", choices=["sqlite", "postgresql"])
    a = ap.parse_args()
    if not shutil.which("wrk"):
        raise SystemExit("wrk is not installed (apt-get install wrk)")
    tmp = tempfile.mkdtemp(prefix="trw-bench-stats-")
    rows = []
    try:
        if a.only in (None, "sqlite"):
            rows += run(a.exe, os.path.join(tmp, "bench.db"), a.seconds, "SQLite (sync full)")
            rows += run(a.exe, os.path.join(tmp, "bench-normal.db"), a.seconds, "SQLite (sync normal)",
                        "--sqlite-sync", "normal")
        if a.only in (None, "postgresql"):
            cluster = Cluster(tmp, durable=True)
            cluster.start()
            try:
                rows += run(a.exe, cluster.url, a.seconds, "PostgreSQL")
            finally:
                cluster.stop("fast")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("| database | connections | records/s | p50 ms | p99 ms | acknowledged | in the database | refused | socket errors |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    lost = False
    for label, conns, rate, p50, p99, stored, in_db, refused, errors in rows:
        print("| %s | %d | %.0f | %.2f | %.2f | %d | %d | %d | %d |" % (label, conns, rate, p50, p99, stored, in_db,
                                                                      refused, errors))
        lost |= in_db < stored
    if lost:
        print("LOST: fewer records in the database than acknowledged")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
