#pragma once
// Chooses the drawing resolution of a page whose frame rate it watches: the device pixel ratio capped at MaxRatio,
// stepped down a notch when the frames of a few seconds could not hold 60 a second, and tried a notch higher again
// after a long steady stretch, never below 1 (or the device's own ratio when that is lower). A notch that failed
// after a step up is tried again only after twice as long as before, so the resolution does not see-saw.
#include <vector>

namespace eng {

class ResolutionScaler {
public:
    static constexpr float MaxRatio = 2.f;
    static constexpr float Notch = 0.25f;
    static constexpr double WindowMs = 2000.0;            // frames judged together
    static constexpr double WarmupMs = 3000.0;            // after a start or a pause: loading hitches are not the pace
    static constexpr double SlowFrameMs = 1000.0 / 55.0;  // a median frame slower than this misses 60 a second
    static constexpr double SteadyFrameMs = 1000.0 / 58.0;
    static constexpr double StepUpAfterMs = 8000.0;  // of steady frames before a notch higher is tried
    static constexpr double MaxStepUpAfterMs = 120000.0;
    static constexpr double GapMs = 250.0;  // a frame this late is a pause (hidden page, debugger), not slowness

    // A fresh start at the device's pixel ratio (also when that ratio changes: a zoom, another screen).
    void Reset(float deviceRatio);
    float DeviceRatio() const { return _device; }
    float Ratio() const { return _ratio; }
    // The time since the last frame; true when Ratio() changed.
    bool Frame(double intervalMs);
    // Forgets the frames being judged (the page was hidden, the canvas resized).
    void Pause();
    // The median frame of the last window judged, in milliseconds (0 before the first).
    double LastMedianMs() const { return _lastMedian; }

private:
    float Cap() const;
    float Floor() const;

    float _device = 1.f;
    float _ratio = 1.f;
    double _warmup = WarmupMs;
    double _windowTime = 0.0;
    std::vector<double> _window;
    double _steadyTime = 0.0;
    double _stepUpAfter = StepUpAfterMs;
    bool _cameFromBelow = false;  // the present notch was reached by a step up (and is on trial)
    double _lastMedian = 0.0;
};

}  // namespace eng
