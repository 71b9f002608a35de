/*
 * Token buckets that are topped up lazily: no timer runs, and Allow works out from the time since
 * an address's last call what its bucket has gained. One mutex guards the map and the time of the
 * last sweep.
 */
#include "collector/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace collector {

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
    if (_perMinute <= 0) return true;
    std::lock_guard lock(_mutex);
    if (now - _lastSweep > std::chrono::minutes(1)) ForgetFull(now);
    auto [it, fresh] = _buckets.try_emplace(address, Bucket{static_cast<double>(_perMinute), now});
    Bucket& b = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - b.Last).count();
        // At 120 a minute, half a second adds one token. The cap keeps a long pause from saving up
        // more than a minute's worth.
        b.Tokens = std::min<double>(_perMinute, b.Tokens + seconds * _perMinute / 60.0);
        b.Last = now;
    }
    if (b.Tokens < 1.0) return false;
    b.Tokens -= 1.0;
    return true;
}

int RateLimiter::RetryAfterSeconds() const {
    if (_perMinute <= 0) return 1;
    // The time one token takes, rounded up: at 7 a minute, 8.57 becomes 9.
    return std::max(1, static_cast<int>(std::ceil(60.0 / _perMinute)));
}

std::size_t RateLimiter::Tracked() {
    std::lock_guard lock(_mutex);
    return _buckets.size();
}

void RateLimiter::ForgetFull(Clock::time_point now) {
    _lastSweep = now;
    // A full bucket is what a new address would get, so erasing it changes no answer.
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        const double seconds = std::chrono::duration<double>(now - it->second.Last).count();
        if (it->second.Tokens + seconds * _perMinute / 60.0 >= _perMinute)
            it = _buckets.erase(it);
        else
            ++it;
    }
}

}  // namespace collector
