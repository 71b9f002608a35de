#include "game/GameScene.h"

#include "audio/AudioManager.h"
#include "blade/BladeController.h"
#include "diagnostics/SelfTest.h"
#include "diagnostics/TestRunner.h"
#include "effects/SliceEffects.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiLayout.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/KeyboardControls.h"
#include "scene/Backdrop.h"
#include "ui/UIManager.h"

namespace trw {

void GameScene::StartAhead() {
    Backdrop::PaintAhead();
    eng::Font::LoadAhead(UIManager::FontAsset);
    // The title's music starts in the first frame, which would otherwise wait for the device here.
    eng::AudioDevice::OpenAhead();
}

GameSceneParts GameScene::Build(eng::Scene& scene) {
    GameSceneParts parts;

    eng::Node* cameraNode = scene.CreateNode("Main Camera");
    cameraNode->LocalPosition = {0.f, 0.f, -10.f};
    parts.Camera = cameraNode->AddComponent<eng::Camera>();
    parts.Camera->Orthographic = true;
    parts.Camera->OrthographicSize = GameManager::BaseOrthoSize;
    parts.Camera->BackgroundColor = {0.05f, 0.06f, 0.14f, 1.f};

    eng::Node* controller = scene.CreateNode("GameManager");
    eng::Node* spawnerNode = scene.CreateNode("Spawner");
    eng::Node* audioNode = scene.CreateNode("AudioManager");
    // The UI manager sits on the root of the scene's widgets (the screen canvas of the layout file), so the panels
    // are direct children of its root and are found by name even while hidden. Without the layout file the game
    // runs with no widgets on a bare object.
    eng::Node* uiNode = eng::UiLayout::Load(scene, "Scenes/Main");
    if (!uiNode) uiNode = scene.CreateNode("UIManager");
    eng::Node* bladeNode = scene.CreateNode("Blade");
    for (eng::Node* n : {controller, spawnerNode, audioNode, uiNode, bladeNode}) n->SetActive(false);

    parts.Game = controller->AddComponent<GameManager>();
    parts.Effects = controller->AddComponent<SliceEffects>();
    parts.Spawner = spawnerNode->AddComponent<Spawner>();
    parts.Audio = audioNode->AddComponent<AudioManager>();
    parts.UI = uiNode->AddComponent<UIManager>();
    parts.Blade = bladeNode->AddComponent<BladeController>();
    // The blade's tip: its own child object, which the blade shows at the pointer while a stroke is open.
    parts.Blade->BladeTip = scene.CreateNode("BladeTip", bladeNode);
    controller->AddComponent<KeyboardControls>();
    parts.SelfTest = controller->AddComponent<SelfTest>();

    parts.Game->Spawner = parts.Spawner;
    parts.Game->Audio = parts.Audio;
    parts.Game->UI = parts.UI;
    parts.Game->Blade = parts.Blade;

    for (eng::Node* n : {controller, spawnerNode, audioNode, uiNode, bladeNode}) n->SetActive(true);

    // The scripted check run lies dormant unless the process was started with -trwtest.
    parts.TestRunner = scene.CreateNode("TestRunner")->AddComponent<TestRunner>();
    return parts;
}

}  // namespace trw
