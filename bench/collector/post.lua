-- wrk script: POSTs one game record per request, each with a score of its own, and reports what the collector
-- answered. Loaded by bench/collector/bench_stats.py.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"

local counter = 0
local threads = {}

function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end

function init(args)
  stored = 0
  refused = 0
end

function request()
  counter = counter + 1
  local score = id * 100000000 + counter
  return wrk.format(nil, "/api/game-stats", nil,
    '{"game":"tarrowick","score":' .. score .. ',"sliced":12,"maxCombo":3,"endReason":"misses",' ..
    '"durationSec":42,"platform":"apk","lang":"en","build":"v2"}')
end

function response(status, headers, body)
  if status == 204 then stored = stored + 1 else refused = refused + 1 end
end

function done(summary, latency, requests)
  local s, r = 0, 0
  for _, t in ipairs(threads) do
    s = s + t:get("stored")
    r = r + t:get("refused")
  end
  io.write(string.format("RESULT stored=%d refused=%d errors=%d p50_us=%d p99_us=%d seconds=%.3f\n", s, r,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    latency:percentile(50), latency:percentile(99), summary.duration / 1e6))
end
