#pragma once
// TextLayout: places the glyphs of one UTF-8 text in a rectangle. Lines break at "\n" and, when wrapping, at
// blanks or between Chinese and Japanese characters (never before closing punctuation such as "，" or "。", nor
// after opening brackets); a word wider than the whole line breaks between letters. Each line is aligned left,
// centred or right in the rectangle; the block of lines at its top, middle or bottom. With vertical truncation
// only the lines that fit the rectangle's height are kept (from the first). Code points the font lacks are
// skipped: they draw nothing and take no room.
//
// Units: the rectangle and the output are in canvas units; glyph quads come out ready to draw. A layout keeps its
// buffers, so laying out again allocates only when a text grows past every earlier one.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/RectTransform.h"

namespace eng {

class Font;
struct Glyph;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextLayoutSettings {
    float FontSize = 14.f;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode VerticalOverflow = VerticalWrapMode::Truncate;
    float LineSpacing = 1.f;
    UiRect Rect;

    bool operator==(const TextLayoutSettings& o) const {
        return FontSize == o.FontSize && Alignment == o.Alignment && HorizontalOverflow == o.HorizontalOverflow &&
               VerticalOverflow == o.VerticalOverflow && LineSpacing == o.LineSpacing && Rect.Min == o.Rect.Min &&
               Rect.Max == o.Rect.Max;
    }
};

// One glyph to draw: its quad and atlas coordinates (UvMin belongs to Min).
struct GlyphQuad {
    glm::vec2 Min{0.f}, Max{0.f};
    glm::vec2 UvMin{0.f}, UvMax{0.f};
};

struct TextLine {
    int FirstQuad = 0;
    int QuadCount = 0;
    float Left = 0.f;      // x of the line's pen start
    float Width = 0.f;     // advance width, without trailing blanks
    float Baseline = 0.f;  // y of the baseline
};

class TextLayout {
public:
    void Build(Font* font, std::string_view text, const TextLayoutSettings& settings);

    const std::vector<GlyphQuad>& Quads() const { return _quads; }
    // The lines drawn (after truncation).
    const std::vector<TextLine>& Lines() const { return _lines; }
    // Lines the text broke into before truncation.
    int TotalLineCount() const { return _totalLines; }
    // Line height in canvas units (font line height x font size x line spacing).
    float LineHeight() const { return _lineHeight; }

private:
    struct Item {
        uint32_t Codepoint = 0;
        const Glyph* G = nullptr;  // null for a line break
        float Advance = 0.f;
    };
    struct Span {
        int Begin = 0, End = 0;
        float Width = 0.f;
    };

    static constexpr size_t ShortText = 32;  // characters a layout has room for from its first build
    std::vector<Item> _items;
    std::vector<Span> _spans;
    std::vector<GlyphQuad> _quads;
    std::vector<TextLine> _lines;
    int _totalLines = 0;
    float _lineHeight = 0.f;
};

}  // namespace eng
