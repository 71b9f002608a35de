#pragma once
// AudioDevice: the one OpenAL device and context of the process, opened the first time anything needs it.
//
// When no device can be opened (no sound hardware, a sandbox, or audio switched off), Ready() stays false and the
// audio classes carry on without it: sources keep their state on the frame clock, so the game behaves the same,
// only silent. The headless mode asks OpenAL for its null device, which is a real device that plays into nothing.
//
// Every successful open gets a new generation number. OpenAL names (sources, buffers) made under an older
// generation belong to a context that is gone; their owners compare generations and make new ones when needed.
#include <cstdint>

namespace eng {

class AudioDevice {
public:
    // True when a device and context are open (opening them on the first call). A failed open is not retried
    // until Shutdown or SetEnabled(true).
    static bool Ready();
    // Begins opening the device and making its context on a thread of its own (natively; see eng::Ahead), so
    // the first Ready() finds them made instead of waiting the library's ~10 ms. What Ready() logs, and when, is
    // the same as without. Nothing is begun while audio is off or a device is open.
    static void OpenAhead();
    // Generation of the open device; 0 when none is open.
    static uint32_t Generation() { return _open ? _generation : 0; }
    // Closes the context and device. Sources and clips notice through the generation and drop their names.
    static void Shutdown();
    // Off: Ready() is false and nothing is opened (tests of the silent path; a "no sound" option).
    static void SetEnabled(bool enabled);
    static bool Enabled() { return _enabled; }
    // The open device's output goes through a limiter (OpenAL Soft's, or a compressor in the page), so the mix
    // never clips: loud moments are held under full scale.
    static bool Limited() { return _open && _limited; }
    // Name of the opened device ("" when none), for the log and tests.
    static const char* DeviceName();

#ifndef __EMSCRIPTEN__
    // Replaces the device with a loopback device (stereo, 16-bit) that mixes only when RenderLoopback asks, so
    // tests and tools get exactly what the sources play. False where OpenAL lacks the loopback extension.
    static bool OpenLoopback(int frequency);
    // Mixes the next frames into `stereoOut` (2 samples per frame). False without a loopback device.
    static bool RenderLoopback(int16_t* stereoOut, int frames);
#endif

private:
    static bool Open();
    // Makes the device's context (or takes `context`, made for it already) and makes it current.
    static bool Attach(void* device, const int* attributes, void* context = nullptr);
    // Closes a device and context opened ahead and not taken.
    static void DropAhead();

    static inline bool _enabled = true;
    static inline bool _open = false;
    static inline bool _limited = false;
    static inline bool _failed = false;
    static inline uint32_t _generation = 0;
};

}  // namespace eng
