#pragma once
// Screenshot: the window's back buffer saved as a PNG file, and PNG files read back (tests).
//
// A capture asked for during a frame (Request) is taken at the end of that frame, after the scene and the UI are
// drawn: the application calls Screenshot::EndFrame() just before the frame is shown.
#include <string>
#include <vector>

#include "engine/render/Color32.h"

namespace eng {

class Screenshot {
public:
    // Asks for a capture into path at the end of this frame. False (with a message in *error) when the path is
    // empty or its folder does not exist; a later failure to write is logged as an error line.
    static bool Request(const std::string& path, std::string* error = nullptr);
    // Takes any captures asked for. Reads the framebuffer bound now (the window's after the frame is drawn).
    static void EndFrame();
    static int PendingCount();
    // Captures the bound framebuffer now: x, y from the bottom-left, width x height pixels (0: the screen's size).
    static bool CaptureNow(const std::string& path, std::string* error = nullptr, int width = 0, int height = 0);

    // Encodes pixels (bottom row first) as PNG and writes the file; false with a message when it cannot.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<Color32>& pixels,
                         std::string* error = nullptr);
    // Reads a PNG file into pixels, bottom row first; false with a message when it cannot.
    static bool ReadPng(const std::string& path, int& width, int& height, std::vector<Color32>& pixels,
                        std::string* error = nullptr);
};

}  // namespace eng
