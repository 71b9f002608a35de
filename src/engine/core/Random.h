#pragma once
// Uniform random numbers. `Rng` is a small seedable generator (xoshiro128**); `Random` is the one shared source
// the game draws from.
#include <cstdint>

namespace eng {

class Rng {
public:
    explicit Rng(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t NextU32();
    // Float in [a, b], both ends possible.
    float Range(float a, float b);
    // Integer in [a, b); returns a when b <= a.
    int RangeInt(int a, int b);
    // Double in [0, 1).
    double NextDouble();

private:
    uint32_t _s[4]{};
};

class Random {
public:
    static float Range(float a, float b) { return Shared().Range(a, b); }
    static int RangeInt(int a, int b) { return Shared().RangeInt(a, b); }
    static float Value() { return Shared().Range(0.f, 1.f); }
    static void Seed(uint32_t seed) { Shared().Seed(seed); }
    static Rng& Shared();
};

}  // namespace eng
