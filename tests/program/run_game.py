#!/usr/bin/env python3
"""Runs the game binary the way CI does and checks what it leaves behind.

Modes:
  checkrun  -trwtest: the results file reads ALL PASS with the expected counts, a local stats server received one
            POST per finished game with the exact record the game logged, and both screenshots show the game.
            With --collector EXE the stats server is the real collector (tarrowick-stats): its database then holds
            exactly the seven logged records and its summary counts them.
  selftest  --selftest NAME: the results block reports every check passing, with the expected count.

Everything stays on this machine: the stats server listens on 127.0.0.1 on a port the system picks.
"""
import argparse
import http.server
import json
import os
import re
import struct
import subprocess
import sqlite3
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from collector import Collector  # noqa: E402  (the collector run as a process, shared with collector.py)


class StatsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), StatsHandler)
        self.received = []
        self.lock = threading.Lock()


class StatsHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with self.server.lock:
            self.server.received.append((self.path, self.headers.get("Content-Type"), body))
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"{}")

    def log_message(self, *args):
        pass


def read_png(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG into (width, height, channels, rows)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or color not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
            channels = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def shows_the_game(path):
    """A blank frame is one colour; the game's frames have many."""
    width, height, channels, rows = read_png(path)
    colours = set()
    for y in range(0, height, max(1, height // 48)):
        row = rows[y]
        for x in range(0, width, max(1, width // 27)):
            colours.add(row[x * channels:x * channels + 3])
    return width > 0 and len(colours) >= 8, f"{width}x{height} distinct={len(colours)}"


def run(game, extra, settings, timeout):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
    cmd = [game, "--headless", "--fixed-step", "--exit-when-done", "--settings", settings] + extra
    proc = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def fail(message, log=""):
    print("FAIL: " + message)
    if log:
        print("---- last lines of the game's log ----")
        print("\n".join(log.splitlines()[-60:]))
    sys.exit(1)


def stored_record(row):
    """A stored row written back as the game writes the record: keys in order, no blanks."""
    keys = ["game", "score", "sliced", "maxCombo", "endReason", "durationSec", "platform", "lang", "build"]
    return json.dumps(dict(zip(keys, row)), separators=(",", ":"))


def check_run(game, collector_exe=None):
    out_dir = os.path.dirname(os.path.abspath(game))
    results = os.path.join(out_dir, "TestResults.txt")
    shots = [os.path.join(out_dir, "shot-bomb.png"), os.path.join(out_dir, "shot-title.png")]
    for path in [results] + shots:
        if os.path.exists(path):
            os.remove(path)
    with tempfile.TemporaryDirectory() as tmp:
        if collector_exe:
            database = os.path.join(tmp, "stats.db")
            server = Collector(collector_exe, database)
            endpoint = f"http://127.0.0.1:{server.port}/api/game-stats"
        else:
            server = StatsServer()
            threading.Thread(target=server.serve_forever, daemon=True).start()
            endpoint = f"http://127.0.0.1:{server.server_address[1]}/api/game-stats"
        code, log = run(game, ["-trwtest", "--stats-endpoint", endpoint], os.path.join(tmp, "settings.json"), 1500)
        if collector_exe:
            # The game does not wait for its last answer: give the collector a moment, then stop it cleanly.
            deadline = time.time() + 10
            while server.summary(1)["games"] < 7 and time.time() < deadline:
                time.sleep(0.1)
            counted = server.summary(1)["games"]
            if server.stop() != 0:
                fail("the collector did not stop cleanly: " + "".join(server.err_lines))
            stored = [stored_record(row) for row in sqlite3.connect(database).execute(
                "SELECT game, score, sliced, max_combo, end_reason, duration_sec, platform, lang, build "
                "FROM game_records")]
        else:
            server.shutdown()
    if not os.path.exists(results):
        fail("no results file " + results, log)
    with open(results, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line in lines:
        if line.startswith("FAIL"):
            print(line)
    if lines[:3] != ["TARROWICK EDITOR TESTS", "result: ALL PASS", "pass=92 fail=0"]:
        fail("results file head is " + repr(lines[:3]), log)
    if code != 0:
        fail(f"exit status {code} after an all-pass run", log)
    payloads = [m.group(1) for m in re.finditer(r"TRWSTATS payload=(\S+)", log)]
    if len(payloads) != 7:
        fail(f"the game logged {len(payloads)} stats records, expected 7", log)
    if collector_exe:
        if sorted(stored) != sorted(payloads):
            fail("the collector stored %r, the game logged %r" % (sorted(stored), sorted(payloads)), log)
        if counted != 7:
            fail(f"the collector's summary counts {counted} games, expected 7", log)
        print("the collector stored exactly the seven logged records, and its summary counts them")
        received = [("/api/game-stats", "application/json", p.encode()) for p in stored]
    else:
        received = server.received
    if len(received) != 7:
        fail(f"the stats server received {len(received)} POSTs, expected 7", log)
    for (path, ctype, body), logged in zip(sorted(received, key=lambda r: r[2]), sorted(payloads)):
        if path != "/api/game-stats" or ctype != "application/json":
            fail(f"POST to {path} with content type {ctype}")
        if body.decode("utf-8") != logged:
            fail(f"POST body {body!r} is not the logged record {logged!r}")
        record = json.loads(body)
        if list(record) != ["game", "score", "sliced", "maxCombo", "endReason", "durationSec", "platform", "lang",
                            "build"]:
            fail("record keys out of order: " + body.decode())
    for shot in shots:
        if not os.path.exists(shot):
            fail("missing screenshot " + shot, log)
        ok, detail = shows_the_game(shot)
        if not ok:
            fail(f"screenshot {shot} looks blank ({detail})")
    print("check run: ALL PASS pass=92 fail=0, 7 records received, screenshots show the game")


def self_test(game, name, expected):
    with tempfile.TemporaryDirectory() as tmp:
        code, log = run(game, ["--selftest", name], os.path.join(tmp, "settings.json"), 600)
    m = re.search(r"TRWSELFTEST-RESULTS-BEGIN\n(.*?)\nTRWSELFTEST-RESULTS-END", log, re.S)
    if not m:
        fail("no results block", log)
    block = m.group(1).splitlines()
    print("\n".join(block))
    if block[1] != "result: ALL PASS" or block[2] != f"pass={expected} fail=0":
        fail(f"results block says {block[1:3]}, expected ALL PASS with pass={expected}", log)
    if code != 0:
        fail(f"exit status {code}", log)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("mode", choices=["checkrun", "selftest"])
    parser.add_argument("name", nargs="?")
    parser.add_argument("expected", nargs="?", type=int)
    parser.add_argument("--collector", help="the statistics collector to send the records to")
    args = parser.parse_args()
    if args.mode == "checkrun":
        check_run(args.game, args.collector)
    else:
        self_test(args.game, args.name, args.expected)


if __name__ == "__main__":
    main()
