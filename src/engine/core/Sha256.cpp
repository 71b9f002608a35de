/*
 * Computes SHA-256 digests of byte strings fed in pieces of any size. Update gathers input into
 * 64-byte blocks, Blocks mixes each block into the eight state words, and Finish pads the message
 * and writes the state out as 32 bytes. The mixing runs either on the processor's SHA instructions
 * or on portable code, and both leave the state in the same form. An object serves one message:
 * Finish feeds its padding through Update, so the state afterwards is no longer a fresh start.
 */
#include "engine/core/Sha256.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__EMSCRIPTEN__)
#include <cpuid.h>
#include <immintrin.h>
#define TRW_SHA256_X86 1
#endif

namespace eng {
namespace {
// One constant per round, in round order; the instruction path loads them four at a time from K[4
// * g].
constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay between 1 and 31: a rotation by 0 would shift by 32, which is undefined for a 32-bit
// value.
constexpr uint32_t Rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Mixes exactly 64 bytes at p into state. The bytes are joined most significant first whatever the
// machine's own byte order, and p needs no alignment.
void PortableBlock(uint32_t state[8], const uint8_t* p) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint32_t>(p[4 * i]) << 24 | static_cast<uint32_t>(p[4 * i + 1]) << 16 |
               static_cast<uint32_t>(p[4 * i + 2]) << 8 | static_cast<uint32_t>(p[4 * i + 3]);
    // Each further word depends on the words 16, 15, 7 and 2 places back, so the schedule must be
    // filled in ascending order.
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move down one place from the last to the first, so each takes its
        // neighbour's value from before this round; only e and a receive new sums.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#ifdef TRW_SHA256_X86
// All three features are required because ShaInstructionBlocks is compiled for them and would stop
// on an illegal instruction without one. Leaf 1 reports SSSE3 and SSE4.1, leaf 7 reports SHA.
bool CpuHasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & bit_SSSE3) != 0, sse41 = (c & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & bit_SHA) != 0;
}

// The rounds with the processor's SHA instructions: the state is kept as the two halves the instructions take
// (A, B, E, F and C, D, G, H), each instruction pair does four rounds, and the message schedule is built four
// words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void ShaInstructionBlocks(uint32_t state[8], const uint8_t* p,
                                                                      size_t count) {
    // Reverses the bytes inside each 32-bit lane, since the message is big-endian and x86 loads
    // are little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // Vector names list the lanes from highest to lowest. The state loads as d, c, b, a and h, g,
    // f, e; these shuffles regroup it into a, b, e, f and c, d, g, h.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, p += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[4];  // the last four groups of four message words; group g is in w[g % 4]
        for (int g = 0; g < 16; ++g) {
            __m128i& words = w[g & 3];
            if (g < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)), byteSwap);
            } else {
                const __m128i& back1 = w[(g + 3) & 3];  // group g - 1
                const __m128i& back2 = w[(g + 2) & 3];  // group g - 2
                // words still holds group g - 4 here. For g = 4, msg1 combines words 0-3 with 4-7,
                // the shifted pair adds words 9-12 (seven places back), and msg2 adds the part
                // from two places back, giving words 16-19.
                __m128i next = _mm_sha256msg1_epu32(words, w[(g + 1) & 3]);
                next = _mm_add_epi32(next, _mm_alignr_epi8(back1, back2, 4));
                words = _mm_sha256msg2_epu32(next, back1);
            }
            __m128i sum = _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&K[4 * g])));
            // Each instruction does two rounds with the low two lanes of sum, so the shuffle
            // brings the upper two down for the second. After the first, cdgh holds the new a, b,
            // e, f and the old abef serves as c, d, g, h; the second puts both names right again.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sum);
            sum = _mm_shuffle_epi32(sum, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, sum);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the regrouping from the top, so that state is back in plain a to h order and
    // PortableBlock could continue from it.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}

#else
bool CpuHasShaInstructions() {
    return false;
}
#endif
std::atomic<bool> g_shaInstructionsAllowed{true};  // assets are checked on worker threads too
}  // namespace

// The processor is asked once, on the first call; the switch is read every time. Relaxed order is
// enough because the flag guards no other data, and a change between blocks does not alter the
// digest.
bool Sha256::UsesShaInstructions() {
    static const bool present = CpuHasShaInstructions();
    return present && g_shaInstructionsAllowed.load(std::memory_order_relaxed);
}

void Sha256::AllowShaInstructions(bool allowed) {
    g_shaInstructionsAllowed.store(allowed, std::memory_order_relaxed);
}

Sha256::Sha256()
    : _state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      _buffer{} {}

void Sha256::Blocks(const uint8_t* blocks, size_t count) {
#ifdef TRW_SHA256_X86
    if (UsesShaInstructions()) {
        ShaInstructionBlocks(_state, blocks, count);
        return;
    }
#endif
    for (; count > 0; --count, blocks += 64) PortableBlock(_state, blocks);
}

// Between calls _used stays below 64. With 60 bytes waiting and 100 arriving, 4 complete the
// buffer, 64 are hashed straight from the caller's memory and 32 are kept.
void Sha256::Update(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size();
    _length += n;
    if (_used > 0) {
        const size_t take = std::min(n, sizeof _buffer - _used);
        std::memcpy(_buffer + _used, p, take);
        _used += take;
        p += take;
        n -= take;
        if (_used < sizeof _buffer) return;
        Blocks(_buffer, 1);
        _used = 0;
    }
    Blocks(p, n / 64);
    p += n / 64 * 64;
    n %= 64;
    if (n > 0) std::memcpy(_buffer, p, n);
    _used = n;
}

std::array<uint8_t, 32> Sha256::Finish() {
    // Taken before padding, because Update counts the padding bytes into _length as well.
    const uint64_t bits = _length * 8;
    static constexpr uint8_t Pad[64] = {0x80};
    // Pads to 56 bytes past a block boundary, leaving room for the 8-byte length. A remainder of 3
    // gets 53 bytes, 55 gets 1, and 56 gets 64, which is the most Pad can supply.
    Update(std::string_view(reinterpret_cast<const char*>(Pad), 1 + ((119 - _length % 64) % 64)));
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    // These eight bytes fill the last block exactly, so Update hashes it before the state is read
    // below.
    Update(std::string_view(reinterpret_cast<const char*>(tail), 8));
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            out[static_cast<size_t>(4 * i + k)] = static_cast<uint8_t>(_state[i] >> (24 - 8 * k));
    return out;
}

std::string Sha256::Hex(std::string_view bytes) {
    Sha256 h;
    h.Update(bytes);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t b : h.Finish()) {
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    return hex;
}

}  // namespace eng
