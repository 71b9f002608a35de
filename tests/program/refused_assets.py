#!/usr/bin/env python3
"""The game with damaged and crafted files in place of its assets: it starts, runs and quits normally, and each
file it refuses is named in a line of its own. The game binary is copied with its assets into a folder of the
test's own, so the build's assets are never touched."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FAULTS = os.path.join(HERE, "..", "fixtures", "faults")
# asset path -> the file put in its place (and the name the refusal line must carry)
SWAPS = {
    "Heads/ruvo.png": os.path.join(FAULTS, "pictures", "huge-24-bytes.png"),
    "SFX/slice.ogg": os.path.join(FAULTS, "clips", "crash-028b93145cf0f507188698d7b51eeee726f2de99.ogg"),
    "SFX/kesh-shout.ogg": os.path.join(FAULTS, "clips", "leak-002bc7c645b1d494d226024e7e266c90742efa76.ogg"),
    "BGM/anthem.ogg": os.path.join(FAULTS, "clips", "timeout-b2c5d182b1652ebe02670c5f0ce5d8bacbc22b3e.ogg"),
    "Fonts/CJKFont.otf": os.path.join(FAULTS, "fonts", "crash-02904f898041e99bd5222ceba748d7915a3fc2cb.otf"),
    "Materials/TRW_Unlit.json": None,  # a flipped byte
    "Scenes/Main.json": None,
}


def main():
    game = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="trw-refused-") as tmp:
        shutil.copy2(game, os.path.join(tmp, "tarrowick"))
        shutil.copytree(os.path.join(os.path.dirname(game), "assets"), os.path.join(tmp, "assets"))
        for rel, src in SWAPS.items():
            dst = os.path.join(tmp, "assets", rel)
            if src:
                shutil.copyfile(src, dst)
            else:
                data = bytearray(open(dst, "rb").read())
                data[len(data) // 2] ^= 0x20
                open(dst, "wb").write(bytes(data))
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        done = subprocess.run([os.path.join(tmp, "tarrowick"), "--headless", "--frames", "120", "--settings",
                               os.path.join(tmp, "settings.json")], capture_output=True, text=True, timeout=300,
                              env=env)
        failures = []
        if done.returncode != 0:
            failures.append(f"status {done.returncode}")
        for rel in SWAPS:
            lines = [l for l in done.stderr.splitlines() if rel.split(".")[0] in l and "shipped" in l]
            if not lines:
                failures.append(f"no line names the refused {rel}")
        for f in failures:
            print("FAIL", f)
        if failures:
            print(done.stderr[-4000:])
            return 1
        print(f"{len(SWAPS)} refused assets named; the game ran and quit normally")
        return 0


if __name__ == "__main__":
    sys.exit(main())
