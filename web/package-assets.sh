#!/usr/bin/env bash
# Packs the assets the web page needs before its first frame into tarrowick.data (+ tarrowick.data.js, its loader).
# What the title screen does not show stays out, so the first frame comes sooner: the music (assets/BGM), the
# head and bomb pictures (Heads, Misc) and the voices and effects (SFX). The game fetches them from beside the page
# after its first frame (a track when it is played); Deferred.txt lists them.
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
# They are listed, so the game knows the files are there to be fetched.
Deferred=(BGM Heads Misc SFX)
(cd "$out/assets" && find "${Deferred[@]}" -type f \( -name '*.ogg' -o -name '*.png' \) 2>/dev/null | sort) \
  > "$stage/assets/Deferred.txt"
# The same list beside the build, for the publishable folder (web/make-dist.mjs).
cp "$stage/assets/Deferred.txt" "$out/Deferred.txt"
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
    # A deferred picture is fetched from assets/ beside the page: the shrunk one is what goes there.
    if grep -qxF "${rel#./}" "$stage/assets/Deferred.txt"; then cp -p "$shrunk" "$out/assets/$rel"; fi
  done
else
  echo "package-assets: pngquant is missing (run scripts/setup); the pictures are packed unshrunk" >&2
fi

for d in "${Deferred[@]}"; do rm -rf "${stage:?}/assets/$d"; done

# Run from inside the build folder, so the loader names its package "tarrowick.data", not by a path of this machine.
(cd "$out" && /usr/bin/python3 "$packager" tarrowick.data --preload "package-stage/assets@/assets" \
  --js-output=tarrowick.data.js --no-node) 2>&1 >/dev/null | grep -v 'Remember to build the main file' >&2 || true
# The files exactly as the page gets them, the fetched ones included, are what the build's asset manifest hashes.
rm -rf "$out/shipped-assets"
mv "$stage/assets" "$out/shipped-assets"
for d in "${Deferred[@]}"; do
  if [[ -d "$out/assets/$d" ]]; then cp -r "$out/assets/$d" "$out/shipped-assets/$d"; fi
done
rm -rf "$stage"
