#pragma once
// Shared helpers of the UI tests: the fixture font, and a scene with a screen canvas of a given window size.
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

inline std::string FixturePath(const std::string& name) {
    return std::string(TRW_FIXTURES_DIR) + "/ui/" + name;
}

// A small subset of Noto Sans CJK: printable ASCII and a few Chinese characters (see fixtures/ui/FONT-LICENSE.md).
inline std::shared_ptr<eng::Font> TestFont() {
    static std::shared_ptr<eng::Font> font = eng::Font::LoadFile(FixturePath("TestFont.otf"), "TestFont");
    return font;
}

// A node with a RectTransform under a parent.
inline eng::RectTransform* AddRect(eng::Scene& scene, const std::string& name, eng::Node* parent, glm::vec2 size,
                                   glm::vec2 position = {0.f, 0.f}, glm::vec2 anchor = {0.5f, 0.5f}) {
    eng::Node* node = scene.CreateNode(name, parent);
    auto* rt = node->AddComponent<eng::RectTransform>();
    rt->SizeDelta = size;
    rt->AnchoredPosition = position;
    rt->AnchorMin = rt->AnchorMax = anchor;
    return rt;
}

// A screen canvas whose reference resolution equals the window, so canvas units are pixels.
inline eng::Canvas* PixelCanvas(eng::Scene& scene, int width, int height) {
    eng::Screen::SetSize(width, height, width, height);
    eng::Node* node = scene.CreateNode("Canvas");
    node->AddComponent<eng::RectTransform>();
    auto* canvas = node->AddComponent<eng::Canvas>();
    canvas->ReferenceResolution = {static_cast<float>(width), static_cast<float>(height)};
    return canvas;
}

}  // namespace uitest
