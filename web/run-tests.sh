#!/usr/bin/env bash
# Runs every browser test (web/tests/*.test.mjs) in three groups, so a small machine is kept busy without a test
# seeing a busier one than it can stand:
#   - the page's scripted check run: minutes of software-rendered play, which keeps the cores busy;
#   - beside it, the tests that mostly wait on the page and the servers and time nothing (the collector's and
#     the layouts'), whose output is printed once they are done;
#   - then, on their own, the rest: among them the tests that throttle the CPU, time the page's frames or wait on
#     the service worker's cache (the published folder's), which a busy machine would disturb. A new test file
#     lands here unless it is named in the groups above.
# Each group is one node test run; the exit status fails if any of them failed.
set -uo pipefail
cd "$(dirname "$0")" || exit 1

checkrun=tests/checkrun.test.mjs
beside=()
alone=()
for f in tests/*.test.mjs; do
  case "$(basename "$f")" in
    checkrun.test.mjs) ;;
    collector.test.mjs | layout.test.mjs) beside+=("$f") ;;
    *) alone+=("$f") ;;
  esac
done

beside_log=$(mktemp)
trap 'rm -f "$beside_log"' EXIT
beside_pid=""
if ((${#beside[@]} > 0)); then
  node --test --test-concurrency=1 "${beside[@]}" >"$beside_log" 2>&1 &
  beside_pid=$!
fi
status=0
if [[ -f "$checkrun" ]]; then
  node --test --test-concurrency=1 "$checkrun" || status=1
fi
if [[ -n "$beside_pid" ]]; then
  wait "$beside_pid" || status=1
  cat "$beside_log"
fi
if ((${#alone[@]} > 0)); then
  node --test --test-concurrency=1 "${alone[@]}" || status=1
fi
exit "$status"
