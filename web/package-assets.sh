#!/usr/bin/env bash
# Packs the assets the web page needs before its first frame into tarrowick.data (+ tarrowick.data.js, its loader).
# The music (assets/BGM) stays out: the page fetches a track only when the game asks for it.
#
#   package-assets.sh PACKAGER OUT
#     PACKAGER  Emscripten's tools/file_packager.py
#     OUT       the web build folder, holding assets/ (copied there by the build) and receiving the package
set -euo pipefail
packager=$1 out=$2
stage=$out/package-stage
rm -rf "$stage"
mkdir -p "$stage"
cp -r "$out/assets" "$stage/assets"
# The music is listed, so the game knows the tracks are there to be fetched.
(cd "$out/assets" && find BGM -type f -name '*.ogg' | sort) > "$stage/assets/Deferred.txt"
rm -rf "$stage/assets/BGM"
find "$stage/assets" \( -name '*.md' -o -name '.gitkeep' \) -delete

/usr/bin/python3 "$packager" "$out/tarrowick.data" --preload "$stage/assets@/assets" \
  --js-output="$out/tarrowick.data.js" --no-node >/dev/null
rm -rf "$stage"
