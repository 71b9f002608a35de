#pragma once
// TestRunner: the scripted check run. Dormant unless the process was started with "-trwtest"; then it plays a
// fixed script of 77 checks against the live game, five automatic games with three checks each, and writes every
// result to the log and to TestResults.txt beside the data folder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace eng {
class Text;
}

namespace trw {

class GameManager;
class Sliceable;

class TestRunner : public eng::Component {
public:
    // Seed of the game's shared random source for the length of the run.
    static constexpr uint32_t CheckRunSeed = 12345;

    // Whether an argument equals "-trwtest" exactly.
    static bool Requested(const std::vector<std::string>& arguments);

    int Passed() const { return _pass; }
    int Failed() const { return _fail; }
    const std::vector<std::string>& Lines() const { return _lines; }
    const std::string& ResultsPath() const { return _resultsPath; }
    bool Finished() const { return _finished; }

    // Exit the process once the results file is written, with 0 when every check passed (--exit-when-done).
    bool ExitWhenDone = false;
    // The arguments to look at; the process's own when left empty.
    std::vector<std::string> Arguments;

    void Check(const std::string& name, bool ok, const std::string& detail);
    // The results file's text as it stands.
    std::string ResultsText() const;

protected:
    void Awake() override;

private:
    eng::Routine RunAll();
    eng::Routine PhaseAssets();
    eng::Routine PhaseHud();
    eng::Routine PhaseSlicing();
    eng::Routine PhaseBlade();
    eng::Routine PhaseMisses();
    eng::Routine PhaseBomb();
    eng::Routine PhaseLives();
    eng::Routine PhasePauseAudio();
    eng::Routine PhaseLanguages();
    eng::Routine RunAutoPlay(int games);

    static eng::Routine WaitFrames(int n);
    eng::Routine WaitUntilNoActive(float capSeconds);
    eng::Routine ForcedHead(const char* id);
    eng::Routine StandardSwipe();
    eng::Routine Row(std::vector<std::string> ids, std::vector<float> xs);
    eng::Routine FallingHead();
    float IntervalAt(int score);
    static bool RectOnScreen(const eng::Text* t, std::string& detail);
    void SpawnRow(const std::vector<std::string>& ids, const std::vector<float>& xs);
    static const std::vector<std::string>& SloganKeys();
    void TryScreenshot(const std::string& tag);
    void WriteResultsFile();
    // The run plays from a known state, whatever the player stored, and gives the player's values back after.
    void StartFromKnownState();
    void RestoreStoredSettings();

    // The stored settings the run changes, as they were before it (none: the key was not there).
    struct StoredValue {
        const char* key;
        bool isFloat;
        bool present;
        int i;
        float f;
    };
    std::vector<StoredValue> _stored;
    GameManager* _gm = nullptr;
    std::vector<std::string> _lines;
    std::vector<eng::Ref<Sliceable>> _autoTargets;  // the automatic games' list of what is in flight, kept
    int _pass = 0;
    int _fail = 0;
    std::string _resultsPath;
    bool _finished = false;
};

}  // namespace trw
