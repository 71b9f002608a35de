#pragma once
// Text: a UTF-8 text drawn in its node's rectangle with a distance-field font.
//
// The layout (TextLayout: line breaks, wrapping, alignment, truncation) is kept and redone only when the text,
// the font, a layout field or the rectangle's size changed, so setting the same text every frame costs one string
// comparison and no allocation. A text with no font draws nothing. The node's scale and rotation (LocalScale,
// LocalRotation) scale and turn the laid-out text about the pivot without a new layout.
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace eng {

class Font;
class Texture;

class Text : public Graphic {
public:
    std::shared_ptr<eng::Font> Font;
    int FontSize = 14;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode VerticalOverflow = VerticalWrapMode::Truncate;
    float LineSpacing = 1.f;
    // An outline around the glyphs, in canvas units (0: none; at most about an eighth of the font size, the reach
    // of the distance field), drawn in OutlineColor. Screen canvases only.
    float OutlineWidth = 0.f;
    glm::vec4 OutlineColor{0.f, 0.f, 0.f, 1.f};

    const std::string& GetText() const { return _text; }
    void SetText(std::string_view text);

    // The layout for the node's current rectangle (laid out now if anything changed).
    const TextLayout& Layout();
    // The layout for a given rectangle in the node's space.
    const TextLayout& LayoutIn(const UiRect& rect);
    // How many times the text has been laid out (to see that an unchanged text is not laid out again).
    int LayoutCount() const { return _layoutCount; }

    void Emit(UiBatch& batch, const glm::mat4& matrix, const UiRect& rect, const glm::vec4& tint) override;

    // ---- world canvases: the laid-out text baked into a distance-field texture of its own ----
    struct WorldBake {
        std::shared_ptr<eng::Texture> Picture;
        int LayoutCount = -1;          // the layout it was baked from
        glm::vec2 Min{0.f}, Max{0.f};  // the quad it covers, in the node's space
    };
    WorldBake& WorldBakeSlot() { return _worldBake; }

private:
    std::string _text;
    uint64_t _textVersion = 1;
    TextLayout _layout;
    uint64_t _laidVersion = 0;
    uint64_t _laidFont = 0;  // serial of the font laid out with
    TextLayoutSettings _laidSettings;
    int _layoutCount = 0;
    WorldBake _worldBake;
};

}  // namespace eng
