#pragma once
// SceneDressing: what stands behind the play, kept by the controller. The night-sky backdrop with its round moon,
// the three drifting mist layers and the two large text lines in the UI language. The pictures and the lines'
// settings come from scene/Backdrop and scene/BackgroundLines; this object makes the scene objects once at
// creation, keeps them sized to the camera, drifts the mist and refills the lines. The controller owns one
// (GameManager::Dressing()); code that looks at the backdrop includes this header, the rest of the controller's
// users do not.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Object.h"

namespace eng {
class Canvas;
class Font;
class Node;
class Text;
}  // namespace eng

namespace trw {

class GameManager;

class SceneDressing {
public:
    explicit SceneDressing(GameManager& owner);
    SceneDressing(const SceneDressing&) = delete;
    SceneDressing& operator=(const SceneDressing&) = delete;
    ~SceneDressing();

    // ---- backdrop and mist ----
    void BuildBackground();
    void BuildMistLayers();
    // Keeps the backdrop covering the camera's view (after each camera fit).
    void ResizeBackground();
    // Once a frame: the mist layers drift sideways and wrap.
    void DriftMist();
    static float Hash01(int x, int y);
    static glm::vec4 BlendOver(glm::vec4 dst, glm::vec4 src, float a);
    bool RichBackgroundBuilt() const { return _richBackgroundBuilt; }
    int32_t BackgroundTexturePixels() const { return _backgroundTexturePixels; }
    int32_t MistLayerCount() const { return static_cast<int32_t>(_mistLayers.size()); }
    // The world height the backdrop covers (0 without a backdrop).
    float BackgroundCoverHeight() const;
    // The backdrop's scene object and the mist layers (null when gone), for tests and the diagnostics.
    eng::Node* BackgroundNode() const;
    eng::Node* MistLayer(int i) const;

    // ---- background text lines ----
    void BuildBackgroundLines();
    // One background line under parent (see scene/BackgroundLines).
    eng::Text* MakeBgLine(eng::Node* parent, const std::string& name);
    // Refills the lines in the controller's language and re-places them.
    void UpdateBackgroundLines();
    // Re-places and resizes the lines for the camera (after each camera fit).
    void UpdateBackgroundLinePositions();
    bool BackgroundLinesBuilt() const;
    std::string BackgroundLine1Text() const;
    std::string BackgroundLine2Text() const;
    int32_t BackgroundLineSortingOrder() const;
    eng::Canvas* BackgroundLinesCanvas() const;
    // 0: the upper line, 1: the lower one.
    eng::Text* BackgroundLine(int i) const;

private:
    void PlaceMoon();

    GameManager& _owner;
    eng::Ref<eng::Node> _bgTransform;
    bool _richBackgroundBuilt = false;
    int32_t _backgroundTexturePixels = 0;
    std::vector<eng::Ref<eng::Node>> _mistLayers;
    std::vector<float> _mistSpeeds;
    eng::Ref<eng::Text> _bgText1;
    eng::Ref<eng::Text> _bgText2;
    eng::Ref<eng::Canvas> _bgCanvas;
    std::shared_ptr<eng::Font> _bgFont;
    eng::Ref<eng::Node> _bgMoon;  // the round moon over the stretched sky's
};

}  // namespace trw
