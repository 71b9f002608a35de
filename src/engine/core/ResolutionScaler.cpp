#include "engine/core/ResolutionScaler.h"

#include <algorithm>
#include <cmath>

namespace eng {

float ResolutionScaler::Cap() const {
    return std::min(_device, MaxRatio);
}

float ResolutionScaler::Floor() const {
    return std::min(_device, 1.f);
}

void ResolutionScaler::Reset(float deviceRatio) {
    _device = std::isfinite(deviceRatio) && deviceRatio > 0.f ? deviceRatio : 1.f;
    _ratio = Cap();
    _stepUpAfter = StepUpAfterMs;
    _cameFromBelow = false;
    _steadyTime = 0.0;
    Pause();
}

void ResolutionScaler::Pause() {
    _warmup = WarmupMs;
    _windowTime = 0.0;
    _window.clear();
}

bool ResolutionScaler::Frame(double intervalMs) {
    if (!(intervalMs > 0.0)) return false;
    if (intervalMs > GapMs) {
        Pause();
        return false;
    }
    if (_warmup > 0.0) {
        _warmup -= intervalMs;
        return false;
    }
    _window.push_back(intervalMs);
    _windowTime += intervalMs;
    if (_windowTime < WindowMs) return false;

    std::nth_element(_window.begin(), _window.begin() + static_cast<long>(_window.size() / 2), _window.end());
    _lastMedian = _window[_window.size() / 2];
    const double judged = _windowTime;
    _window.clear();
    _windowTime = 0.0;

    const float before = _ratio;
    if (_lastMedian > SlowFrameMs) {
        _steadyTime = 0.0;
        if (_ratio > Floor()) {
            // A notch on trial that fails waits twice as long for its next trial.
            if (_cameFromBelow) _stepUpAfter = std::min(_stepUpAfter * 2.0, MaxStepUpAfterMs);
            _cameFromBelow = false;
            _ratio = std::max(Floor(), _ratio - Notch);
        }
    } else if (_lastMedian <= SteadyFrameMs) {
        _steadyTime += judged;
        // A notch that has held through a whole trial is no longer on trial.
        if (_cameFromBelow && _steadyTime >= StepUpAfterMs) _cameFromBelow = false;
        if (_ratio < Cap() && _steadyTime >= _stepUpAfter) {
            _ratio = std::min(Cap(), _ratio + Notch);
            _cameFromBelow = true;
            _steadyTime = 0.0;
        }
    } else {
        _steadyTime = 0.0;  // in between: neither slow enough to step down nor steady enough to step up
    }
    if (_ratio != before) {
        _warmup = WindowMs / 2;  // the new size's first frames are not yet its pace
        return true;
    }
    return false;
}

}  // namespace eng
