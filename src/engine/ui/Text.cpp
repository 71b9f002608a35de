/*
 * Keeps a string with its glyph layout and draws the result in one AddGlyphs call. SetText only
 * stores the text and raises a version number; the layout is redone later, when Layout or Emit
 * reaches LayoutIn.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Font.h"
#include "engine/ui/UiBatch.h"

namespace eng {

void Text::SetText(std::string_view text) {
    if (text == _text) return;
    _text.assign(text.data(), text.size());
    ++_textVersion;
}

const TextLayout& Text::Layout() {
    const RectTransform* rt = RectTransform::Of(GetNode());
    return LayoutIn(rt ? rt->LocalRect() : UiRect{});
}

const TextLayout& Text::LayoutIn(const UiRect& rect) {
    TextLayoutSettings settings;
    settings.FontSize = static_cast<float>(FontSize);
    settings.Alignment = Alignment;
    settings.HorizontalOverflow = HorizontalOverflow;
    settings.VerticalOverflow = VerticalOverflow;
    settings.LineSpacing = LineSpacing;
    settings.Rect = rect;
    // The text version starts at 1 and the laid one at 0, so the first call builds. The
    // rectangle's corners are compared as well as its size, because the quads hold positions in
    // the node's space.
    if (_laidVersion != _textVersion || _laidFont != (Font ? Font->Serial() : 0) || !(_laidSettings == settings)) {
        _layout.Build(Font.get(), _text, settings);
        _laidVersion = _textVersion;
        _laidFont = Font ? Font->Serial() : 0;
        _laidSettings = settings;
        ++_layoutCount;
    }
    return _layout;
}

void Text::Emit(UiBatch& batch, const glm::mat4& matrix, const UiRect& rect, const glm::vec4& tint) {
    if (!Font || _text.empty()) return;
    const TextLayout& layout = LayoutIn(rect);
    float edge = 0.5f;
    if (OutlineWidth > 0.f && FontSize > 0) {
        // Canvas units to field values: OnEdge / 255 per Padding texels, BakeEm texels to the em.
        const float perUnit = static_cast<float>(Font::OnEdge) / 255.f / static_cast<float>(Font::Padding) *
                              static_cast<float>(Font::BakeEm) / static_cast<float>(FontSize);
        // Lowering the threshold lets the outline reach further out from the glyph. Doubling
        // FontSize halves perUnit, so the width stays the same in canvas units.
        edge = 0.5f - OutlineWidth * perUnit;
    }
    batch.AddGlyphs(matrix, layout.Quads().data(), layout.Quads().size(), Color * tint, Font.get(), edge,
                    OutlineColor * glm::vec4(tint.r, tint.g, tint.b, 1.f));
}

}  // namespace eng
