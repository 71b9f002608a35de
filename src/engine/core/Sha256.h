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

private:
    void Block(const uint8_t* block);
    uint32_t _state[8];
    uint8_t _buffer[64];
    uint64_t _length = 0;  // bytes so far
    size_t _used = 0;      // bytes in _buffer
};

}  // namespace eng
