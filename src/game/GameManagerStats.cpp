// GameManager: the statistics record of a finished game and its one POST.
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/HostEvents.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "stats/StatsRecord.h"

namespace trw {

void GameManager::ReportStats(bool byBomb) {
    if (_statsReported) return;
    _statsReported = true;
    _lastStatsEndReason = byBomb ? "bomb" : "misses";
    // The record and its log line are written into the texts kept from the last game: a game over allocates nothing.
    StatsRecord::BuildInto(_score, _slicedCount, _maxCombo, _lastStatsEndReason, _gameElapsed, Language,
                           _lastStatsPayload);
    ++_statsPostCount;
    _statsLogLine.reserve(256);  // the longest record and its prefix
    _statsLogLine.assign("TRWSTATS payload=");
    _statsLogLine += _lastStatsPayload;
    eng::Log::Info(_statsLogLine);
    eng::HostEvents::Send("gameover", _lastStatsPayload);
    const std::string_view endpoint = StatsEndpointOverride.empty() ? std::string_view(StatsEndpointDefault)
                                                                    : std::string_view(StatsEndpointOverride);
    // A build without a default endpoint (the web page's, unless one was set when it was built) sends only where it
    // was told to; otherwise the record stays in the log, and nobody is asked anything.
    if (endpoint.empty()) {
        if (!_statsUnsentNoted) eng::Log::Info("TRW statistics: no endpoint configured; records are only logged");
        _statsUnsentNoted = true;
        return;
    }
    // Polled by Update until it ends (a malformed endpoint comes back already done: nothing was sent, nothing said).
    _statsPost = StatsRecord::Post(endpoint, _lastStatsPayload);
}

}  // namespace trw
