// Tarrowick: parses the command line, opens the settings, builds the scene and runs the frame loop.
#include <cstdio>
#include <string>

#include "engine/core/AppInfo.h"
#include "engine/core/Args.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/WorldCanvasRenderer.h"
#include "app/ShippedAssets.h"
#include "diagnostics/SelfTest.h"
#include "game/GameIdentity.h"
#include "game/GameManager.h"
#include "game/GameScene.h"

int main(int argc, char** argv) {
    // First of all: the engine's title, folders, keys, user agent and log prefix are the game's.
    eng::App::SetInfo(trw::GameIdentity());
    eng::Args args;
    args.Declare({"--shot", "FILE", "save a PNG screenshot of the last frame (with --frames)"});
    args.Declare({"-trwtest", "", "play the scripted check run and write TestResults.txt beside the executable"});
    args.Declare({"--selftest", "NAME",
                  "start a self-check routine: run, run-shotbomb, input, effectshot:KIND:HEAD, bombflight, bgshot, "
                  "hudcheck, swipehold, autostart, pointercheck, layoutcheck"});
    args.Declare({"--exit-when-done", "",
                  "exit when the check run or self-check has written its results (status "
                  "0 when all passed, 1 otherwise)"});
    args.Declare({"--stats-endpoint", "URL",
                  "send the statistics records to URL instead of the default endpoint (an empty URL is refused)"});
    args.Declare({"--fixed-step", "", "advance exactly 1/60 s per frame, frames back to back"});
    eng::Args::Result parsed = args.Parse(argc, argv);
    if (parsed == eng::Args::Result::Ok) {
        // Options that only mean something together: refused before anything starts, never silently ignored.
        std::string refused;
        const auto selftest = args.Value("--selftest");
        if (selftest && !trw::SelfTest::IsKnownName(*selftest))
            refused = "unknown self-check routine: " + *selftest;
        else if (args.Has("--shot") && args.Frames() == 0)
            refused = "--shot needs --frames N (the screenshot is of the last frame)";
        else if (args.Has("--exit-when-done") && !args.Has("-trwtest") && !selftest)
            refused = "--exit-when-done needs -trwtest or --selftest (there is nothing else to be done)";
        if (!refused.empty()) {
            std::fprintf(stderr, "tarrowick: %s\n\n%s", refused.c_str(), args.Usage("tarrowick").c_str());
            return 2;
        }
    }
    switch (parsed) {
        case eng::Args::Result::Help:
            std::fputs(args.Usage("tarrowick").c_str(), stdout);
            return 0;
        case eng::Args::Result::Error:
            std::fprintf(stderr, "tarrowick: %s\n\n%s", args.Message().c_str(), args.Usage("tarrowick").c_str());
            return 2;
        case eng::Args::Result::Ok:
            break;
    }
    eng::Args::SetCurrent(args);
    // Every asset is checked against what this build shipped before a decoder reads it.
    eng::Assets::SetManifest(ShippedAssets());
    eng::Settings::Open(args.Value("--settings").value_or(eng::Settings::DefaultPath()));

    eng::Scene scene;
    eng::Renderer renderer;
    eng::CanvasRenderer screenUi;
    bool built = false;
    const std::string shotPath = args.Value("--shot").value_or("");
    const std::string statsEndpoint = args.Value("--stats-endpoint").value_or("");
    int frame = 0;

    eng::PlatformConfig config;
    config.width = args.WindowWidth();
    config.height = args.WindowHeight();
    config.headless = args.Headless();
    config.maxFrames = args.Frames();
    config.fixedStep = args.Has("--fixed-step");
    // Anti-aliasing: the renderer draws the window's frames into a multisampled target of its own and resolves it
    // into the window every frame, so smooth edges reach the screen (and the screenshots) on every platform; the
    // window itself then needs no samples (a multisampled window could not take the resolved copy).
    renderer.SetWindowSamples(config.msaaSamples);
    config.msaaSamples = 0;
    // A hidden page or window, or one that lost the focus to another window, pauses a running game, as the pause
    // button would; coming back leaves it paused until the player resumes.
    const auto pauseWhenLeft = [](bool here) {
        trw::GameManager* gm = trw::GameManager::Instance();
        if (!here && gm && gm->CurrentState == trw::GameManager::State::Playing) gm->PauseToggle();
    };
    config.visibilityChanged = pauseWhenLeft;
    config.focusChanged = pauseWhenLeft;
    // The first frame's work that needs no GL context begins while the platform makes the window and context.
    config.starting = [] { trw::GameScene::StartAhead(); };
    // The window's target made and the first frame's programs handed to the driver, which compiles them while
    // the first frame builds the scene.
    config.contextReady = [&renderer] {
        renderer.StartUp();
        eng::WorldCanvasRenderer::StartTextProgram();
    };
    return eng::RunPlatform(config, [&](float dt) {
        // Once the first frame is on screen, the HTTP client's library is loaded and started (about 10 ms), so
        // the statistics record's first post costs the frame of the first game over nothing.
        if (frame == 1) eng::HttpClient::Prepare();
        // The scene is made on the first frame, once the window, its size and the GL context exist.
        if (!built) {
            built = true;
            trw::GameSceneParts parts = trw::GameScene::Build(scene);
            if (!statsEndpoint.empty()) parts.Game->StatsEndpointOverride = statsEndpoint;
        }
        scene.Frame(dt);
        renderer.Render(scene);
        screenUi.DrawScreenCanvases(scene, renderer);  // the screen-space UI over the scene
        renderer.PresentToWindow();
        if (++frame == config.maxFrames && !shotPath.empty()) {
            std::string error;
            if (!eng::Screenshot::Request(shotPath, &error)) eng::Log::Error("TRW screenshot: " + error);
        }
        eng::Screenshot::EndFrame();
        return true;
    });
}
