/*
 * Builds a world-space canvas and centred text lines under it, then fits a line to a view given by
 * half-height and aspect. Placing measures the line's current text and font, so it has to run
 * again after these or the view change. World lengths are multiplied by 100 to become canvas
 * units, the inverse of CanvasScale.
 */
#include "scene/BackgroundLines.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace trw {

eng::Canvas* BackgroundLines::MakeCanvas(eng::Scene& scene, eng::Node* cameraNode) {
    eng::Node* node = scene.CreateNode("BgLinesCanvas");
    node->AddComponent<eng::RectTransform>();
    auto* canvas = node->AddComponent<eng::Canvas>();
    canvas->RenderMode = eng::CanvasRenderMode::WorldSpace;
    canvas->SortingOrder = SortingOrder;
    canvas->CameraNode = cameraNode;
    node->LocalScale = glm::vec3(CanvasScale);
    node->LocalPosition = {0.f, 0.f, Z};
    return canvas;
}

eng::Text* BackgroundLines::MakeLine(eng::Node* parent, const std::string& name, std::shared_ptr<eng::Font> font) {
    eng::Node* node = parent->GetScene()->CreateNode(name, parent);
    auto* rect = node->AddComponent<eng::RectTransform>();
    rect->AnchorMin = rect->AnchorMax = rect->Pivot = {0.5f, 0.5f};
    rect->SizeDelta = LineSize;
    auto* text = node->AddComponent<eng::Text>();
    text->Font = std::move(font);
    text->FontSize = StartFontSize;
    text->Alignment = eng::TextAnchor::MiddleCenter;
    text->HorizontalOverflow = eng::HorizontalWrapMode::Overflow;
    text->VerticalOverflow = eng::VerticalWrapMode::Overflow;
    text->Color = LineColor;
    text->RaycastTarget = false;
    return text;
}

int BackgroundLines::FontSizeFor(float o) {
    // In single precision, as the size is specified; rint rounds halves to the even neighbour.
    const float f = o / 5.f * 110.f;
    // With o = 6.25 the product is 137.5, which becomes 138 in the default rounding mode.
    return static_cast<int>(std::rint(f));
}

glm::vec2 BackgroundLines::CanvasSizeFor(float o, float a) {
    return {(2.f * o * a + 2.f) * 100.f, (2.f * o + 2.f) * 100.f};
}

void BackgroundLines::Place(eng::Text& line, float o, float a, float heightShare) {
    if (auto* rect = eng::RectTransform::Of(line.GetNode())) rect->AnchoredPosition = {0.f, o * heightShare * 100.f};
    // Set before the layout is read below, so the measured widths belong to this size.
    line.FontSize = FontSizeFor(o);
    // On narrow screens a line sized for the view's height can be wider than the view: draw it smaller then,
    // so both lines always show whole.
    float widest = 0.f;
    if (line.Font && !line.GetText().empty())
        for (const eng::TextLine& l : line.Layout().Lines()) widest = std::max(widest, l.Width);
    const float room = MaxWidthShare * 2.f * o * a * 100.f;
    const float s = widest > room && widest > 0.f ? room / widest : 1.f;
    line.GetNode()->LocalScale = {s, s, 1.f};
}

}  // namespace trw
