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
    batch.AddGlyphs(matrix, layout.Quads().data(), layout.Quads().size(), Color * tint, Font.get());
}

}  // namespace eng
