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

# Pictures as 256-colour palettes with alpha (pngquant): a third of the bytes, no difference to see on a head; the
# download before the first frame has to stay small. Without pngquant the pictures go as they are.
if command -v pngquant >/dev/null; then
  find "$stage/assets" -name '*.png' -print0 | xargs -0 -r -n 8 -P 4 \
    pngquant --quality=65-95 --speed 1 --strip --force --skip-if-larger --ext .png || true
else
  echo "package-assets: pngquant is missing (run scripts/setup); the pictures are packed unshrunk" >&2
fi

/usr/bin/python3 "$packager" "$out/tarrowick.data" --preload "$stage/assets@/assets" \
  --js-output="$out/tarrowick.data.js" --no-node >/dev/null
rm -rf "$stage"
