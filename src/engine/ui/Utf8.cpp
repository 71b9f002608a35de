/*
 * Decodes UTF-8 one code point at a time, yielding Replacement for malformed input; Count steps
 * through text with the same decoder.
 */
#include "engine/ui/Utf8.h"

namespace eng {

// Needs pos < text.size(). Each path advances pos, by one byte on an error, so loops end and
// decoding resumes at the next byte.
uint32_t Utf8::Next(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    uint32_t cp = 0;
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07u, minimum = 0x10000;
    } else {
        ++pos;
        return Replacement;
    }
    // Checked before the continuation bytes are read, which would otherwise run past the end.
    if (pos + static_cast<size_t>(length) > text.size()) {
        ++pos;
        return Replacement;
    }
    for (int i = 1; i < length; ++i) {
        const uint8_t b = byte(pos + static_cast<size_t>(i));
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return Replacement;
        }
        // Each byte adds six bits: E2 82 AC gives 2, 130, then 0x20AC.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return Replacement;
    }
    pos += static_cast<size_t>(length);
    return cp;
}

size_t Utf8::Count(std::string_view text) {
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n) Next(text, pos);
    return n;
}

}  // namespace eng
