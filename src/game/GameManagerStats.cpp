// GameManager: the statistics record of a finished game and its one POST.
#include <cmath>
#include <string>

#include "engine/core/HostEvents.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "stats/StatsRecord.h"

namespace trw {

void GameManager::ReportStats(bool byBomb) {
    if (_statsReported) return;
    _statsReported = true;
    _lastStatsEndReason = byBomb ? "bomb" : "misses";
    _lastStatsPayload =
        StatsRecord::Build(_score, _slicedCount, _maxCombo, _lastStatsEndReason, _gameElapsed, Language);
    ++_statsPostCount;
    eng::Log::Info("TRWSTATS payload=" + _lastStatsPayload);
    eng::HostEvents::Send("gameover", _lastStatsPayload);
    const std::string endpoint =
        StatsEndpointOverride.empty() ? std::string(StatsEndpointDefault) : StatsEndpointOverride;
    // A build without a default endpoint (the web page's, unless one was set when it was built) sends only where it
    // was told to; otherwise the record stays in the log, and nobody is asked anything.
    if (endpoint.empty()) {
        if (!_statsUnsentNoted) eng::Log::Info("TRW statistics: no endpoint configured; records are only logged");
        _statsUnsentNoted = true;
        return;
    }
    StartRoutine(StatsRecord::Post(endpoint, _lastStatsPayload));
}

}  // namespace trw
