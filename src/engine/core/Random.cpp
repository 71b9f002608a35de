/*
 * Spreads a 32-bit seed over four state words, steps them for each 32-bit draw, and scales the
 * draws to floats, integers and doubles. The same seed and order of calls repeat the same
 * sequence.
 */
#include "engine/core/Random.h"

#include <chrono>

namespace eng {
namespace {
uint32_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void Rng::Seed(uint32_t seed) {
    uint64_t x = seed;
    for (auto& s : _s) s = SplitMix(x);
    // An all-zero state would produce zeros for ever.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint32_t Rng::NextU32() {
    const uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    const uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float Rng::Range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out exactly.
    const float t = static_cast<float>(NextU32() >> 8) / 16777215.f;
    return a + (b - a) * t;
}

int Rng::RangeInt(int a, int b) {
    if (b <= a) return a;
    // 64 bits, because b - a can overflow an int. The high half of draw * span lies in 0..span-1:
    // draw 0x80000000 with span 10 gives 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

double Rng::NextDouble() {
    return static_cast<double>(NextU32()) / 4294967296.0;
}

Rng& Random::Shared() {
    static Rng rng(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return rng;
}

}  // namespace eng
