/*
 * Builds drawable glyph quads from a text in three passes: code points become items with advances,
 * items are cut into spans, one per line, and the spans that fit become positioned lines and
 * quads. The passes share the member lists, each reading what the one before filled, so their
 * order is fixed. The small character tests above Build decide where a wrapped line may be cut.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace eng {

namespace {

bool IsBlank(uint32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// Scripts written without blanks between words: a line may break between any two of their characters.
bool IsIdeographic(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

// Characters that never start a line (closing punctuation) ...
bool NoBreakBefore(uint32_t c) {
    switch (c) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF09:
        case 0x3009:
        case 0x300B:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x3015:
        case 0x2019:
        case 0x201D:
        case 0x2026:
        case 0x00B7:
        case 0x30FC:
        case 0xFF5E:
        case 0x30FB:
        case '!':
        case ')':
        case ',':
        case '.':
        case ':':
        case ';':
        case '?':
        case ']':
        case '}':
            return true;
        default:
            return false;
    }
}
// ... and characters that never end one (opening brackets).
bool NoBreakAfter(uint32_t c) {
    switch (c) {
        case 0xFF08:
        case 0x3008:
        case 0x300A:
        case 0x300C:
        case 0x300E:
        case 0x3010:
        case 0x3014:
        case 0x2018:
        case 0x201C:
        case '(':
        case '[':
        case '{':
            return true;
        default:
            return false;
    }
}

// The order of the tests matters: blanks are settled first, then punctuation overrules the
// ideograph rule, so an ideograph followed by 0x3002 stays with it. Two Latin letters reach the
// last line and give false, which keeps a word whole.
bool CanBreakBetween(uint32_t before, uint32_t after) {
    if (IsBlank(after)) return false;  // blanks stay at the end of the line they follow
    if (IsBlank(before)) return true;
    if (NoBreakBefore(after) || NoBreakAfter(before)) return false;
    return IsIdeographic(before) || IsIdeographic(after);
}

}  // namespace

void TextLayout::Build(Font* font, std::string_view text, const TextLayoutSettings& s) {
    _items.clear();
    _spans.clear();
    _quads.clear();
    _lines.clear();
    // Room for a short text made once: a label whose text grows by a character in play (a score gaining a
    // digit) then lays out again without growing its lists.
    if (_items.capacity() < ShortText) {
        _items.reserve(ShortText);
        _quads.reserve(ShortText);
        _spans.reserve(4);
        _lines.reserve(4);
    }
    _totalLines = 0;
    _lineHeight = 0.f;
    // The lists are already empty here, so a text that was cleared or lost its font leaves no old
    // quads behind.
    if (!font || text.empty()) return;

    const float size = std::max(s.FontSize, 0.f);
    _lineHeight = (font->Ascent() - font->Descent() + font->LineGap()) * size * s.LineSpacing;

    // Code points to glyphs, with kerning folded into the advance of the left one.
    for (size_t pos = 0; pos < text.size();) {
        const uint32_t cp = Utf8::Next(text, pos);
        // Dropped so that "\r\n" counts as one line break.
        if (cp == '\r') continue;
        if (cp == '\n') {
            // The null glyph is what marks a break for the line pass. Characters the font lacks
            // must therefore be skipped below and not stored with a null glyph.
            _items.push_back({cp, nullptr, 0.f});
            continue;
        }
        const bool tab = cp == '\t';
        const Glyph* g = font->GetGlyph(tab ? ' ' : cp);
        if (!g) continue;
        if (!_items.empty() && _items.back().G && !tab)
            _items.back().Advance += font->Kerning(_items.back().G->Index, g->Index) * size;
        _items.push_back({cp, g, g->Advance * size * (tab ? 4.f : 1.f)});
    }

    // Lines.
    const bool wrap = s.HorizontalOverflow == HorizontalWrapMode::Wrap;
    const float maxWidth = s.Rect.Size().x;
    const int count = static_cast<int>(_items.size());
    // Trailing blanks are left out so that they do not shift centred or right-aligned lines.
    const auto widthOf = [&](int begin, int end) {
        while (end > begin && IsBlank(_items[static_cast<size_t>(end - 1)].Codepoint)) --end;
        float w = 0.f;
        for (int i = begin; i < end; ++i) w += _items[static_cast<size_t>(i)].Advance;
        return w;
    };
    int lineStart = 0;
    int lastBreak = -1;
    float width = 0.f;
    for (int i = 0; i < count; ++i) {
        const Item& item = _items[static_cast<size_t>(i)];
        if (!item.G) {
            // The break item belongs to neither line. Two breaks in a row give an empty span of
            // width 0, which still takes up a line.
            _spans.push_back({lineStart, i, widthOf(lineStart, i)});
            lineStart = i + 1;
            lastBreak = -1;
            width = 0.f;
            continue;
        }
        if (wrap && i > lineStart) {
            // Recorded before the width test, so a break directly in front of this item can be
            // used at once.
            if (CanBreakBetween(_items[static_cast<size_t>(i - 1)].Codepoint, item.Codepoint)) lastBreak = i;
            // Blanks may run past the edge without forcing a new line. The small tolerance keeps
            // rounding from wrapping a line that fits exactly.
            if (!IsBlank(item.Codepoint) && width + item.Advance > maxWidth + 1e-3f) {
                // With letters and blanks 10 wide and a limit of 50, "abc defg" overflows at "e";
                // the last break is before "d", so the line ends there with width 30. With no
                // break on the line, it is cut before the current item.
                const int at = lastBreak > lineStart ? lastBreak : i;
                _spans.push_back({lineStart, at, widthOf(lineStart, at)});
                lineStart = at;
                lastBreak = -1;
                width = 0.f;
                // The items carried over to the new line, "d" in that example, count towards its
                // width before the current one is added.
                for (int k = lineStart; k < i; ++k) width += _items[static_cast<size_t>(k)].Advance;
            }
        }
        width += item.Advance;
    }
    // The last line has no break item to close it, so it is added here; a text ending in "\n" gets
    // an empty last line.
    _spans.push_back({lineStart, count, widthOf(lineStart, count)});
    _totalLines = static_cast<int>(_spans.size());

    // The block: how many lines are kept, and where the first baseline goes.
    const float ascent = font->Ascent() * size;
    const float glyphHeight = (font->Ascent() - font->Descent()) * size;
    // The last line needs only its glyph height, not a full line step. With glyph height 20 and
    // line height 24, three lines take 68 and two take 44, so a rectangle 60 high keeps two.
    const auto blockHeight = [&](int n) { return glyphHeight + static_cast<float>(n - 1) * _lineHeight; };
    int kept = _totalLines;
    if (s.VerticalOverflow == VerticalWrapMode::Truncate)
        while (kept > 0 && blockHeight(kept) > s.Rect.Size().y + 1e-3f) --kept;
    if (kept == 0) return;
    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, giving column 2
    // and row 1.
    const int column = static_cast<int>(s.Alignment) % 3;
    const int row = static_cast<int>(s.Alignment) / 3;
    const float height = blockHeight(kept);
    // y points up, so the block hangs from its top edge and each later baseline is lower.
    float top = s.Rect.Max.y;
    if (row == 1) top = s.Rect.Center().y + height * 0.5f;
    if (row == 2) top = s.Rect.Min.y + height;
    const float firstBaseline = top - ascent;

    for (int l = 0; l < kept; ++l) {
        const Span& span = _spans[static_cast<size_t>(l)];
        TextLine line;
        line.Width = span.Width;
        line.Baseline = firstBaseline - static_cast<float>(l) * _lineHeight;
        line.Left = s.Rect.Min.x;
        if (column == 1) line.Left = s.Rect.Center().x - span.Width * 0.5f;
        if (column == 2) line.Left = s.Rect.Max.x - span.Width;
        line.FirstQuad = static_cast<int>(_quads.size());
        float pen = line.Left;
        for (int i = span.Begin; i < span.End; ++i) {
            const Item& item = _items[static_cast<size_t>(i)];
            // A glyph that is not visible, such as a blank, adds no quad but still moves the pen,
            // so quad indices do not match item indices.
            if (item.G && item.G->Visible) {
                GlyphQuad q;
                q.Min = {pen + item.G->BoxMin.x * size, line.Baseline + item.G->BoxMin.y * size};
                q.Max = {pen + item.G->BoxMax.x * size, line.Baseline + item.G->BoxMax.y * size};
                q.UvMin = item.G->UvMin;
                q.UvMax = item.G->UvMax;
                _quads.push_back(q);
            }
            pen += item.Advance;
        }
        line.QuadCount = static_cast<int>(_quads.size()) - line.FirstQuad;
        _lines.push_back(line);
    }
}

}  // namespace eng
