#pragma once
// UTF-8 decoding for text layout: one code point at a time, never failing. A malformed or truncated sequence
// yields U+FFFD and moves on by one byte, so broken text still lays out what it can.
#include <cstdint>
#include <string_view>

namespace eng {

class Utf8 {
public:
    static constexpr uint32_t Replacement = 0xFFFD;

    // Decodes the code point at text[pos] and advances pos past it. pos must be below text.size().
    static uint32_t Next(std::string_view text, size_t& pos);
    // Number of code points (each malformed byte counts as one).
    static size_t Count(std::string_view text);
};

}  // namespace eng
