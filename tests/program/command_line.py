#!/usr/bin/env python3
"""Bad command lines: each one is refused with the usage text and exit status 2, at once, before the game starts
(none may hang, open a window or be silently ignored)."""
import subprocess
import sys

BAD = [
    ["--bogus"],
    ["--settings"],
    ["--settings", "--headless"],
    ["--settings", ""],
    ["--frames"],
    ["--frames", "x"],
    ["--selftest"],
    ["--selftest", "no-such-routine", "--exit-when-done"],
    ["--selftest", "effectshot:"],
    ["--shot", "out.png"],
    ["--shot", "out.png", "--frames", "0"],
    ["--shot", "", "--frames", "5"],
    ["--stats-endpoint", "", "-trwtest"],
    ["--stats-endpoint=", "-trwtest"],
    ["--exit-when-done"],
    ["--window", "0x0"],
    ["-trwtest=1"],
]


def main():
    game = sys.argv[1]
    failures = []
    for args in BAD:
        try:
            done = subprocess.run([game, "--headless"] + args, capture_output=True, text=True, timeout=20)
        except subprocess.TimeoutExpired:
            failures.append(f"{args}: still running after 20 s")
            continue
        if done.returncode != 2 or "usage:" not in done.stderr:
            failures.append(f"{args}: status {done.returncode}, stderr {done.stderr[:200]!r}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(BAD) - len(failures)}/{len(BAD)} bad command lines refused")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
