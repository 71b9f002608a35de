// SceneDressing: the night-sky backdrop, its drifting mist and the two large text lines behind the play.
#include "game/SceneDressing.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "scene/Backdrop.h"
#include "scene/BackgroundLines.h"
#include "ui/Strings.h"
#include "ui/UIManager.h"

namespace trw {

SceneDressing::SceneDressing(GameManager& owner) : _owner(owner) {}

SceneDressing::~SceneDressing() = default;

float SceneDressing::Hash01(int x, int y) {
    return Backdrop::Hash01(x, y);
}
glm::vec4 SceneDressing::BlendOver(glm::vec4 dst, glm::vec4 src, float a) {
    return Backdrop::BlendOver(dst, src, a);
}

// ---- backdrop and mist ----

void SceneDressing::BuildBackground() {
    std::shared_ptr<eng::Texture> sky = Backdrop::MakeSkyTexture();
    _backgroundTexturePixels = Backdrop::Side;
    eng::Node* node = _owner.GetScene()->CreateNode("Background");
    auto* sr = node->AddComponent<eng::SpriteRenderer>();
    // One pixel per world unit: the sprite is Side units across before scaling, which is why
    // BackgroundCoverHeight multiplies the node's y scale by Side.
    sr->Sprite = eng::Sprite::Create(sky, {0.5f, 0.5f}, 1.f);
    sr->SortingOrder = Backdrop::BackgroundOrder;
    node->LocalPosition = {0.f, 0.f, Backdrop::BackgroundZ};
    // Straight from the camera; without one, the heights' own fallback (half-height 5) and the window's aspect.
    if (const eng::Camera* cam = eng::Camera::Main(*_owner.GetScene()))
        node->LocalScale = Backdrop::CoverScale(cam->OrthographicSize, cam->Aspect());
    else
        node->LocalScale = Backdrop::CoverScale(_owner.CurrentOrthoSize(), _owner.CurrentAspect());
    // PlaceMoon reads this node's position and scale through _bgTransform, so all three are set
    // before it is called below.
    _bgTransform = node;

    eng::Node* moon = _owner.GetScene()->CreateNode("BackgroundMoon");
    auto* moonSr = moon->AddComponent<eng::SpriteRenderer>();
    moonSr->Sprite = eng::Sprite::Create(Backdrop::MakeMoonTexture(), {0.5f, 0.5f}, 128.f);
    moonSr->SortingOrder = Backdrop::MoonOrder;
    // As dark as the sky's own moon: its colour is darkened by the vignette and blended by it once more.
    const float v =
        Backdrop::Vignette(static_cast<int>(Backdrop::MoonTexel.x), static_cast<int>(Backdrop::MoonTexel.y));
    // The vignette factor counts twice: with v = 0.8 each colour channel becomes 0.64, while alpha
    // stays 1.
    moonSr->Color = {v * v, v * v, v * v, 1.f};
    _bgMoon = moon;
    PlaceMoon();

    _richBackgroundBuilt = true;
    BuildMistLayers();
}

// Appends one node and one speed per entry of Backdrop::MistLayers. A second call would add
// another set, as nothing is emptied first. The layers share one sprite and differ in start
// position and speed.
void SceneDressing::BuildMistLayers() {
    auto sprite =
        eng::Sprite::Create(Backdrop::MakeMistTexture(), {0.5f, 0.5f}, static_cast<float>(Backdrop::MistWidth));
    for (size_t k = 0; k < Backdrop::MistLayers.size(); ++k) {
        const Backdrop::MistLayer& layer = Backdrop::MistLayers[k];
        eng::Node* node = _owner.GetScene()->CreateNode("MistLayer" + std::to_string(k + 1));
        auto* sr = node->AddComponent<eng::SpriteRenderer>();
        sr->Sprite = sprite;
        sr->SortingOrder = Backdrop::MistOrder;
        sr->Color = Backdrop::MistTint;
        node->LocalPosition = {layer.Start.x, layer.Start.y, Backdrop::MistZ};
        node->LocalScale = Backdrop::MistScale;
        _mistLayers.push_back(node);
        _mistSpeeds.push_back(layer.Speed);
    }
}

// Without a backdrop or a main camera the last scale stays. The moon's place and size derive from
// the backdrop's scale, so it is placed again after each change.
void SceneDressing::ResizeBackground() {
    eng::Node* bg = _bgTransform.Get();
    const eng::Camera* cam = eng::Camera::Main(*_owner.GetScene());
    if (!bg || !cam) return;
    bg->LocalScale = Backdrop::CoverScale(cam->OrthographicSize, _owner.CurrentAspect());
    PlaceMoon();
}

// The backdrop's x and y scales may differ; the moon node gets one size on both axes and so stays
// round. Both lie at the same z, so their order rests on the sorting orders, not on depth.
void SceneDressing::PlaceMoon() {
    const eng::Node* bg = _bgTransform.Get();
    eng::Node* moon = _bgMoon.Get();
    if (!bg || !moon) return;
    const Backdrop::MoonDisc disc = Backdrop::MoonCover(bg->LocalPosition, bg->LocalScale);
    moon->LocalPosition = {disc.Centre.x, disc.Centre.y, Backdrop::BackgroundZ};
    moon->LocalScale = {disc.Size, disc.Size, 1.f};
}

void SceneDressing::DriftMist() {
    if (_mistLayers.empty()) return;
    const eng::Camera* cam = eng::Camera::Main(*_owner.GetScene());
    // The limit is worked out anew on each call, so it follows the camera's size and aspect; 13
    // stands in without a camera.
    const float w = cam ? Backdrop::MistWrapLimit(cam->OrthographicSize, cam->Aspect()) : 13.f;
    const float dt = eng::Time::DeltaTime();
    for (size_t k = 0; k < _mistLayers.size(); ++k) {
        eng::Node* layer = _mistLayers[k].Get();
        // A layer whose node is gone is skipped but keeps its slot, so the other layers still
        // match their speeds by index.
        if (!layer) continue;
        float x = layer->LocalPosition.x + _mistSpeeds[k] * dt;
        // Jumps to the left limit and drops the overshoot: with w = 13, a layer at 12.99 moving
        // 0.5 a second for 0.04 s reaches 13.01 and restarts at -13. Only the right edge is
        // tested, so this relies on speeds that are not negative.
        if (x > w) x = -w;
        layer->LocalPosition.x = x;
    }
}

float SceneDressing::BackgroundCoverHeight() const {
    const eng::Node* bg = _bgTransform.Get();
    return bg ? bg->LocalScale.y * static_cast<float>(Backdrop::Side) : 0.f;
}

eng::Node* SceneDressing::BackgroundNode() const {
    return _bgTransform.Get();
}

eng::Node* SceneDressing::MistLayer(int i) const {
    if (i < 0 || i >= static_cast<int>(_mistLayers.size())) return nullptr;
    return _mistLayers[static_cast<size_t>(i)].Get();
}

// ---- background text lines ----

void SceneDressing::BuildBackgroundLines() {
    // Loaded before the lines are made, since MakeBgLine hands over _bgFont. A failed load is
    // logged and the build goes on with a null font.
    _bgFont = eng::Font::Load(UIManager::FontAsset);
    if (!_bgFont) eng::Log::Error("TRW CJK font not found for background lines");
    eng::Camera* cam = eng::Camera::Main(*_owner.GetScene());
    eng::Canvas* canvas = BackgroundLines::MakeCanvas(*_owner.GetScene(), cam ? cam->GetNode() : nullptr);
    _bgCanvas = canvas;
    _bgText1 = MakeBgLine(canvas->GetNode(), "BgLine1");
    _bgText2 = MakeBgLine(canvas->GetNode(), "BgLine2");
    // Both calls need the references stored above. The first fills in the text; the second also
    // sets the canvas position and size, which the first leaves alone.
    UpdateBackgroundLines();
    UpdateBackgroundLinePositions();
}

eng::Text* SceneDressing::MakeBgLine(eng::Node* parent, const std::string& name) {
    return BackgroundLines::MakeLine(parent, name, _bgFont);
}

// The language is read only here, so a change of language shows once this is called again. A line
// that is gone is skipped.
void SceneDressing::UpdateBackgroundLines() {
    const float o = _owner.CurrentOrthoSize();
    const float a = _owner.CurrentAspect();
    if (eng::Text* t = _bgText1.Get()) {
        t->SetText(Strings::Get(_owner.Language, "bgline1"));
        BackgroundLines::Place(*t, o, a, BackgroundLines::UpperHeight);
    }
    if (eng::Text* t = _bgText2.Get()) {
        t->SetText(Strings::Get(_owner.Language, "bgline2"));
        BackgroundLines::Place(*t, o, a, BackgroundLines::LowerHeight);
    }
}

// Leaves the text as it is: a camera fit changes the half-height and aspect, from which the canvas
// size and both line positions follow.
void SceneDressing::UpdateBackgroundLinePositions() {
    const float o = _owner.CurrentOrthoSize();
    const float a = _owner.CurrentAspect();
    if (eng::Canvas* canvas = _bgCanvas.Get()) {
        eng::Node* node = canvas->GetNode();
        node->LocalPosition = {0.f, 0.f, BackgroundLines::Z};
        if (auto* rect = eng::RectTransform::Of(node)) rect->SizeDelta = BackgroundLines::CanvasSizeFor(o, a);
    }
    if (eng::Text* t = _bgText1.Get()) BackgroundLines::Place(*t, o, a, BackgroundLines::UpperHeight);
    if (eng::Text* t = _bgText2.Get()) BackgroundLines::Place(*t, o, a, BackgroundLines::LowerHeight);
}

bool SceneDressing::BackgroundLinesBuilt() const {
    return _bgText1.Alive() && _bgText2.Alive();
}

std::string SceneDressing::BackgroundLine1Text() const {
    const eng::Text* t = _bgText1.Get();
    return t ? t->GetText() : std::string();
}

std::string SceneDressing::BackgroundLine2Text() const {
    const eng::Text* t = _bgText2.Get();
    return t ? t->GetText() : std::string();
}

int32_t SceneDressing::BackgroundLineSortingOrder() const {
    const eng::Canvas* canvas = _bgCanvas.Get();
    return canvas ? canvas->SortingOrder : BackgroundLines::SortingOrder;
}

eng::Canvas* SceneDressing::BackgroundLinesCanvas() const {
    return _bgCanvas.Get();
}

// Any index other than 0 gives the lower line; there is no out-of-range null as in MistLayer.
eng::Text* SceneDressing::BackgroundLine(int i) const {
    return (i == 0 ? _bgText1 : _bgText2).Get();
}

}  // namespace trw
