// A baked glyphs file of any content beside a real font, read as the font's loader reads it, then drawn from.
// The file must carry the fingerprint of the font it was made from, or it is refused before anything else is
// read; so every input here is given the fixture font's true header and the fuzzer shapes what follows it (the
// counts, the glyph records and the atlas rows).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "engine/ui/Font.h"

namespace {

constexpr size_t HeaderSize = 10 + 8;  // the file's magic and the font's fingerprint

const std::string& FontBytes() {
    static const std::string bytes = [] {
        std::ifstream in(TRW_FUZZ_FONT, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

std::shared_ptr<eng::Font> FreshFont() {
    return eng::Font::FromBytes(FontBytes(), "fuzz", 0, "fuzz");
}

}  // namespace

// Seeds an empty corpus folder with a baked file of two of the fixture font's glyphs (less the header every input
// gets), so the run starts from a valid file of today's format rather than from nothing; two glyphs keep it
// small enough for the fuzzer's input limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Scratch();
    auto font = FreshFont();
    if (!font) return 0;
    font->Prepare("Ag");
    const std::string baked = font->SaveBaked();
    for (int i = 1; i < *argc; ++i) {
        const std::filesystem::path dir((*argv)[i]);
        std::error_code ec;
        if ((*argv)[i][0] == '-' || !std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec))
            continue;
        fuzz::WriteFile(dir / "testfont-baked", reinterpret_cast<const uint8_t*>(baked.data()) + HeaderSize,
                        baked.size() - HeaderSize);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string header = [] {
        auto font = FreshFont();
        return font ? font->SaveBaked().substr(0, HeaderSize) : std::string();
    }();
    auto font = FreshFont();
    if (!font || header.size() != HeaderSize) return 0;
    std::string file = header;
    file.append(reinterpret_cast<const char*>(data), size);
    // A refused file leaves the font as if there were none: font_fuzz covers that path, and making its glyphs
    // here would only slow the run down.
    if (!font->LoadBaked(file, "fuzz")) return 0;
    // Baked ones, one made now below the baked rows, and ones the font does not have.
    for (const uint32_t c : {0x41u, 0x67u, 0x42u, 0x20u, 0x4E2Du, 0x1F600u}) font->GetGlyph(c);
    return 0;
}
