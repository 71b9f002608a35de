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
# The same list beside the build, for the publishable folder (web/make-dist.mjs).
cp "$stage/assets/Deferred.txt" "$out/Deferred.txt"
rm -rf "$stage/assets/BGM"
find "$stage/assets" \( -name '*.md' -o -name '.gitkeep' \) -delete

# Pictures as 256-colour palettes with alpha (pngquant): a third of the bytes, no difference to see on a head; the
# download before the first frame has to stay small. Without pngquant the pictures go as they are.
# Shrunk pictures are kept in package-cache/ and made again only when their source is newer.
if command -v pngquant >/dev/null; then
  cache=$out/package-cache
  (cd "$stage/assets" && find . -name '*.png') | while read -r rel; do
    src=$out/assets/$rel shrunk=$cache/$rel
    if [[ ! -f "$shrunk" || "$src" -nt "$shrunk" ]]; then
      mkdir -p "$(dirname "$shrunk")"
      pngquant --quality=65-95 --speed 1 --strip --force --skip-if-larger --output "$shrunk" "$src" \
        || cp "$src" "$shrunk"  # a picture that would not shrink goes as it is
    fi
    cp "$shrunk" "$stage/assets/$rel"
  done
else
  echo "package-assets: pngquant is missing (run scripts/setup); the pictures are packed unshrunk" >&2
fi

# Run from inside the build folder, so the loader names its package "tarrowick.data", not by a path of this machine.
(cd "$out" && /usr/bin/python3 "$packager" tarrowick.data --preload "package-stage/assets@/assets" \
  --js-output=tarrowick.data.js --no-node) 2>&1 >/dev/null | grep -v 'Remember to build the main file' >&2 || true
rm -rf "$stage"
