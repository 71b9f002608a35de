#!/usr/bin/env bash
# Runs every fuzz target for a set time, several at once, each from a corpus seeded with the shipped assets and
# the collected damaged files, and prints one line per target: executions, corpus size and findings.
#
#   run.sh BUILD SECONDS JOBS TARGET...
# Findings (crashes, leaks, time-outs) land in BUILD/findings/; a target's whole output in BUILD/logs/TARGET.log.
set -uo pipefail
build=$1 seconds=$2 jobs=$3
shift 3
src=$(cd "$(dirname "$0")/../.." && pwd)
faults=$src/tests/fixtures/faults
mkdir -p "$build/findings" "$build/logs"

seed() {  # seed TARGET FILE...
  local dir=$build/corpus/$1
  shift
  mkdir -p "$dir"
  for f in "$@"; do [[ -f $f ]] && cp -n "$f" "$dir/" 2>/dev/null; done
  return 0
}
seed settings "$faults"/settings/*
seed layout "$src"/assets/Scenes/*.json "$src"/tests/fixtures/ui/Scenes/*.json
seed material "$src"/assets/Materials/*.json
seed clip "$faults"/clips/* "$src"/tests/fixtures/audio/*.ogg "$src"/tests/fixtures/audio/*.wav "$src"/assets/SFX/slice.ogg
seed picture "$faults"/pictures/* "$src"/assets/Misc/*.png
seed font "$faults"/fonts/* "$src"/tests/fixtures/ui/TestFont.otf
mkdir -p "$build/corpus/http" "$build/corpus/args" "$build/corpus/glyphs"
printf 'HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}' > "$build/corpus/http/ok"
printf 'HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n' \
  > "$build/corpus/http/chunked-redirect"
printf -- '--headless\0--frames\00060\0--shot\0out.png' > "$build/corpus/args/shot"
printf -- '-trwtest\0--settings=/tmp/s.json\0--stats-endpoint\0http://127.0.0.1:1/\0--exit-when-done' \
  > "$build/corpus/args/checkrun"

# Fork mode: a crash is kept as a finding and the run goes on, so one fault (ours or a third-party decoder's)
# does not end the whole run; each finding's stack is in the log.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$src/tests/fuzz/ubsan.supp"
run() {
  local t=$1
  "$build/tests/fuzz/${t}_fuzz" "$build/corpus/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -artifact_prefix="$build/findings/$t-" > "$build/logs/$t.log" 2>&1
}
running=0
for t in "$@"; do
  run "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then wait -n; running=$((running - 1)); fi
done
wait

status=0
for t in "$@"; do
  execs=$(grep -oE '^#[0-9]+' "$build/logs/$t.log" | tail -1 | tr -d '#')
  found=$(ls "$build/findings" 2>/dev/null | grep -c "^$t-" || true)
  # Where each finding failed: the first frame of the report in the project's own sources, or a library's.
  ours=$(grep -A12 -E '^==[0-9]+==ERROR|runtime error' "$build/logs/$t.log" | grep -E '^ +#[0-9]+ ' \
    | awk '/^ +#0 /{top=1} top && /(compiler-rt|sanitizer|\/usr\/lib|\(\/lib)/{next} top{if ($0 ~ /\/src\//) n++; top=0} END{print n+0}')
  printf 'fuzz %-9s executions=%-10s corpus=%-6s findings=%s (in our own code: %s)\n' "$t" "${execs:-?}" \
    "$(ls "$build/corpus/$t" | wc -l)" "$found" "$ours"
  ((found == 0)) || status=1
done
exit $status
