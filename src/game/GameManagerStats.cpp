// GameManager: the statistics record of a finished game and its one POST.
#include <cmath>
#include <string>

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
    const std::string endpoint =
        StatsEndpointOverride.empty() ? std::string(StatsEndpointDefault) : StatsEndpointOverride;
    StartRoutine(StatsRecord::Post(endpoint, _lastStatsPayload));
}

}  // namespace trw
