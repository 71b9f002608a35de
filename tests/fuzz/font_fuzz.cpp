// Font bytes of any content, opened as a loaded font is, then asked for the glyphs the game draws.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/ui/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch();
    auto font = eng::Font::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz", 0, "fuzz");
    if (!font) return 0;
    for (const uint32_t c : {0x41u, 0x67u, 0x20u, 0x4E2Du, 0x6587u, 0x1F600u}) font->GetGlyph(c);
    return 0;
}
