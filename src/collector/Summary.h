#pragma once
// The read side's figures over the records received in the last N days: games, games per day, score percentiles
// and the highest, the share of each end reason, language and platform, and the distributions of scores,
// durations and best combos. The same SQL runs on both databases.
#include <nlohmann/json.hpp>

#include "collector/Storage.h"

namespace collector {

class Summary {
public:
    static constexpr int DefaultDays = 30;
    static constexpr int MaxDays = 3660;
    // Upper bounds (exclusive) of the duration buckets in seconds; the last bucket is open.
    static constexpr long long DurationEdges[] = {10, 20, 30, 45, 60, 90, 120, 180, 300, 600};
    // The best-combo buckets: 0 (none), 3, 4, ... 9, and 10 or more.
    static constexpr long long ComboTop = 10;

    // nowMs: milliseconds since 1970-01-01 UTC. Throws StorageError.
    static nlohmann::json Build(Storage& storage, int days, long long nowMs);

private:
    static nlohmann::json Build(const Storage::Selector& select, int days, long long nowMs);
};

}  // namespace collector
