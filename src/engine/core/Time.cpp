/*
 * Advances the shared game and real-time clocks by one frame, and puts them back to their start-up
 * values.
 */
#include "engine/core/Time.h"

namespace eng {

void Time::BeginFrame(float unscaledDelta) {
    // A negative length counts as zero, so neither clock runs backwards.
    if (unscaledDelta < 0.f) unscaledDelta = 0.f;
    _unscaledDeltaTime = unscaledDelta;
    _deltaTime = unscaledDelta * _timeScale;
    _realtime += unscaledDelta;
    _time += _deltaTime;
    ++_frameCount;
}

void Time::Reset() {
    _deltaTime = _unscaledDeltaTime = 0.f;
    _time = _realtime = 0.0;
    _timeScale = 1.f;
    _frameCount = 0;
    _targetFrameRate = 60;
}

}  // namespace eng
