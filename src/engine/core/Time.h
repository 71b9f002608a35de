#pragma once
// Frame timing: scaled and unscaled delta, the global time scale, scaled time since start, frame count and the
// target frame rate. The frame loop (or a test, through Scene::StepFrames) advances it once per frame.
#include <cstdint>

namespace eng {

class Time {
public:
    // Seconds of the current frame, multiplied by the time scale (0 while the game is frozen).
    static float DeltaTime() { return _deltaTime; }
    // Seconds of the current frame as the clock measured them, whatever the time scale.
    static float UnscaledDeltaTime() { return _unscaledDeltaTime; }
    // Scaled seconds since start.
    static double TimeSinceStart() { return _time; }
    // Unscaled seconds since start (real time, or the fixed-step clock).
    static double RealtimeSinceStart() { return _realtime; }
    static float TimeScale() { return _timeScale; }
    static void SetTimeScale(float scale) { _timeScale = scale < 0.f ? 0.f : scale; }
    // Frames begun since start; the first frame is frame 1.
    static int64_t FrameCount() { return _frameCount; }
    static int TargetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

    // Begins a frame of the given unscaled length.
    static void BeginFrame(float unscaledDelta);
    // Back to the start-up state (tests).
    static void Reset();

private:
    static inline float _deltaTime = 0.f;
    static inline float _unscaledDeltaTime = 0.f;
    static inline double _time = 0.0;
    static inline double _realtime = 0.0;
    static inline float _timeScale = 1.f;
    static inline int64_t _frameCount = 0;
    static inline int _targetFrameRate = 60;
};

}  // namespace eng
