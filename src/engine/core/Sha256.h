#pragma once
// SHA-256 (FIPS 180-4), small and self-contained so the web build has it too: the loader checks every shipped
// asset against the hash the build recorded for it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Sha256 {
public:
    Sha256();
    void Update(std::string_view bytes);
    std::array<uint8_t, 32> Finish();

    // The digest of bytes as 64 lower-case hex digits.
    static std::string Hex(std::string_view bytes);

    // Whether this processor's SHA instructions hash the blocks (about five times as fast as the portable code;
    // the start-up hashes some megabytes of assets), and a switch to the portable code, so both can be compared.
    static bool UsesShaInstructions();
    static void AllowShaInstructions(bool allowed);

private:
    void Blocks(const uint8_t* blocks, size_t count);
    uint32_t _state[8];
    uint8_t _buffer[64];
    uint64_t _length = 0;  // bytes so far
    size_t _used = 0;      // bytes in _buffer
};

}  // namespace eng
