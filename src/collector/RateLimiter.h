#pragma once
// How many records one client address may send: a bucket per address that holds up to a minute's allowance and
// fills at the allowed rate. Addresses live only in this process's memory, and a bucket that has filled up again
// is forgotten.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace collector {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // perMinute 0: no limit.
    explicit RateLimiter(int perMinute) : _perMinute(perMinute) {}

    // Takes one record from the address's allowance; false when it has none left.
    bool Allow(const std::string& address, Clock::time_point now = Clock::now());
    // Seconds until the address may send again (at least 1).
    int RetryAfterSeconds() const;
    std::size_t Tracked();

private:
    struct Bucket {
        double Tokens;
        Clock::time_point Last;
    };
    void ForgetFull(Clock::time_point now);

    int _perMinute;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
    Clock::time_point _lastSweep{};
};

}  // namespace collector
