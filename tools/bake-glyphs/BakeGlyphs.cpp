// Bakes every glyph of a font into a .glyphs file beside it, so the game never makes one while it runs.
//
//   trw_bake_glyphs FONT OUT     e.g. assets/Fonts/CJKFont.otf assets/Fonts/CJKFont.glyphs
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trw_bake_glyphs FONT OUT\n");
        return 2;
    }
    auto font = eng::Font::LoadFile(argv[1], "font");
    if (!font) return 1;  // the font's own error line says why
    for (uint32_t cp : font->CodePoints()) font->GetGlyph(cp);
    if (font->AtlasFull()) {
        std::fprintf(stderr, "trw_bake_glyphs: the glyphs of %s do not fit one atlas\n", argv[1]);
        return 1;
    }
    const std::string bytes = font->SaveBaked();
    const std::string temporary = std::string(argv[2]) + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) return 1;
    if (!written || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "trw_bake_glyphs: cannot write %s\n", argv[2]);
        std::remove(temporary.c_str());
        return 1;
    }
    std::printf("trw_bake_glyphs: %d glyphs of %zu code points, %zu bytes\n", font->GlyphCount(),
                font->CodePoints().size(), bytes.size());
    return 0;
}
