#!/usr/bin/env bash
# Cuts the game font out of Noto Sans CJK: every character of the string table, plus printable ASCII and a few
# typographic marks a text may gain later, so one small file covers simplified Chinese, traditional Chinese and
# English. Literal texts of UI layout files (captions that are the same in every language, such as the language
# buttons' own names) are added too.
#
#   make_font.sh RUNNER DUMP PYTHON SOURCE FACE OUTPUT [LAYOUT.json ...]
#     RUNNER  what runs DUMP ("" for a native build; node for an Emscripten one)
#     DUMP    the trw_strings_dump executable (prints every text with --all-text)
#     PYTHON  a Python with fontTools (Debian's /usr/bin/python3 with python3-fonttools)
#     SOURCE  the collection to cut from (NotoSansCJK-Bold.ttc), FACE its face index (2 is the SC face)
#     OUTPUT  the .otf to write
set -euo pipefail
if (($# < 6)); then
  echo "usage: make_font.sh RUNNER DUMP PYTHON SOURCE FACE OUTPUT [LAYOUT.json ...]" >&2
  exit 2
fi
runner=$1 dump=$2 python=$3 source=$4 face=$5 output=$6
shift 6

if [[ ! -f "$source" ]]; then
  echo "make_font: $source is missing (Debian package fonts-noto-cjk; run scripts/setup)" >&2
  exit 1
fi
if ! "$python" -c 'import fontTools.subset' 2>/dev/null; then
  echo "make_font: $python has no fontTools (Debian package python3-fonttools; run scripts/setup)" >&2
  exit 1
fi

mkdir -p "$(dirname "$output")"
texts=$(mktemp "${output}.texts.XXXXXX")
partial="${output}.part"
trap 'rm -f "$texts" "$partial"' EXIT

# shellcheck disable=SC2086  # the runner may be a command with arguments
$runner "$dump" --all-text >"$texts"
if (($# > 0)); then
  # Every string value of the layouts (names and asset paths are ASCII, which is kept anyway).
  "$python" - "$@" >>"$texts" <<'PY'
import json, sys

def walk(v):
    if isinstance(v, str):
        print(v)
    elif isinstance(v, dict):
        for x in v.values():
            walk(x)
    elif isinstance(v, list):
        for x in v:
            walk(x)

for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        walk(json.load(f))
PY
fi
if [[ ! -s "$texts" ]]; then
  echo "make_font: $dump printed no text" >&2
  exit 1
fi

# U+0020-007E ASCII, U+00B7 middle dot, U+2014 em dash, U+2026 ellipsis, U+3000-303F CJK punctuation,
# U+FF01-FF5E full-width forms: cheap to keep, and a reworded text will not lose its punctuation.
"$python" -m fontTools.subset "$source" \
  --font-number="$face" \
  --text-file="$texts" \
  --unicodes="U+0020-007E,U+00B7,U+2014,U+2026,U+3000-303F,U+FF01-FF5E" \
  --layout-features='kern,liga,locl' \
  --name-IDs='0,1,2,3,4,5,6,7,13,14' \
  --no-hinting \
  --desubroutinize \
  --output-file="$partial"
mv -f "$partial" "$output"
