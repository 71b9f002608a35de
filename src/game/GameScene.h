#pragma once
// GameScene: builds the game's scene the way the application runs it: the main camera, then one controller
// object carrying the controller and the effects, and the spawner, blade, UI and audio objects, wired together.
// The UI's widgets come from the layout file "Scenes/Main"; the UI manager is added to its root.
namespace eng {
class Scene;
class Camera;
}  // namespace eng

namespace trw {

class GameManager;
class Spawner;
class BladeController;
class UIManager;
class AudioManager;
class SliceEffects;
class SelfTest;
class TestRunner;

struct GameSceneParts {
    eng::Camera* Camera = nullptr;
    GameManager* Game = nullptr;
    SliceEffects* Effects = nullptr;
    trw::Spawner* Spawner = nullptr;
    BladeController* Blade = nullptr;
    UIManager* UI = nullptr;
    AudioManager* Audio = nullptr;
    trw::SelfTest* SelfTest = nullptr;
    trw::TestRunner* TestRunner = nullptr;
};

class GameScene {
public:
    // Every component is added first and the references set; the objects are then switched on in the order the
    // controller expects (controller, audio, UI, blade), which runs their creation steps.
    static GameSceneParts Build(eng::Scene& scene);
    // Begins the part of the first Build and its first frame that needs no window or GL context, on threads of
    // its own: the sky painted, the font found, read, checked and set up, the audio device opened. The start-up
    // calls it before the platform makes the window, so the two overlap; Build takes what was made (waiting for
    // what is not done yet) and does itself whatever was not begun. Nothing it logs changes.
    static void StartAhead();
};

}  // namespace trw
