/*
 * Collects screenshot requests during a frame, then reads the bound framebuffer and stores each
 * picture as a PNG file. Request only checks the path and adds it to one shared list; EndFrame
 * empties that list through CaptureNow, which hands its pixels to WritePng. Pixels in memory start
 * at the bottom row and PNG rows at the top, so WritePng and ReadPng both reverse them and a
 * picture survives the round trip. The list has no lock, and capturing needs a current GL context.
 */
#include "engine/render/Screenshot.h"

#include <GLES3/gl3.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace eng {
namespace {
std::vector<std::string>& Pending() {
    static std::vector<std::string> pending;
    return pending;
}

// Returning false lets a caller report and leave in one statement; a null error drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// A bare name such as "shot.png" has an empty parent and passes, as it refers to the current
// directory. The error_code overload makes a failed lookup count as false instead of throwing.
bool FolderExists(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}
}  // namespace

bool Screenshot::Request(const std::string& path, std::string* error) {
    if (path.empty()) return Fail(error, "no file name given");
    if (!FolderExists(path)) return Fail(error, "the folder of " + path + " does not exist");
    Pending().push_back(path);
    return true;
}

int Screenshot::PendingCount() {
    return static_cast<int>(Pending().size());
}

void Screenshot::EndFrame() {
    if (Pending().empty()) return;
    std::vector<std::string> paths;
    // Emptying the shared list before the loop means each request is tried once, even if it fails,
    // and one added meanwhile waits for the next EndFrame.
    paths.swap(Pending());
    for (const std::string& path : paths) {
        std::string error;
        if (CaptureNow(path, &error))
            Log::Info(App::Tagged("screenshot saved: ") + path);
        else
            Log::Error(App::Tagged("screenshot failed: ") + error);
    }
}

bool Screenshot::CaptureNow(const std::string& path, std::string* error, int width, int height) {
    // Each side falls back separately: width 200 with height 0 captures 200 pixels by the screen's
    // height.
    if (width <= 0) width = Screen::Width();
    if (height <= 0) height = Screen::Height();
    if (width <= 0 || height <= 0) return Fail(error, "the screen has no pixels");
    std::vector<Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Errors left by earlier GL calls are drained first, so the check after glReadPixels reports
    // this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Rows must follow each other without padding to fit the vector: at alignment 8, a row of 3
    // pixels (12 bytes) would take 16. The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) return Fail(error, "the framebuffer cannot be read");
    for (Color32& c : pixels) c.a = 255;  // the window is opaque whatever its alpha channel holds
    return WritePng(path, width, height, pixels, error);
}

bool Screenshot::WritePng(const std::string& path, int width, int height, const std::vector<Color32>& pixels,
                          std::string* error) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return Fail(error, "picture size does not match its pixels");
    std::string png;
    auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // PNG rows run from the top: start at the last row and step backwards.
    const int stride = width * 4;
    // With width 2 and height 3 the stride is 8 and last points at byte 16, so the rows are copied
    // from bytes 16, 8 and 0.
    const auto* last = reinterpret_cast<const unsigned char*>(pixels.data()) + static_cast<size_t>(height - 1) * stride;
    std::vector<unsigned char> flipped(static_cast<size_t>(stride) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(last - static_cast<ptrdiff_t>(y) * stride, stride,
                    flipped.data() + static_cast<size_t>(y) * stride);
    if (!stbi_write_png_to_func(sink, &png, width, height, 4, flipped.data(), stride))
        return Fail(error, "PNG encoding failed");
    // The picture goes to a neighbouring file that is renamed once complete, so a failed write
    // leaves an existing file at path as it was.
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return Fail(error, "cannot open " + path + " for writing");
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Closing flushes buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        return Fail(error, "cannot write " + path);
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Fail(error, "cannot write " + path + ": " + ec.message());
    }
    return true;
}

bool Screenshot::ReadPng(const std::string& path, int& width, int& height, std::vector<Color32>& pixels,
                         std::string* error) {
    const auto bytes = Assets::ReadBytes(path);
    if (!bytes) return Fail(error, "cannot read " + path);
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, which lets the result be read as Color32.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                          static_cast<int>(bytes->size()), &w, &h, &n, 4);
    if (!data) return Fail(error, path + " does not decode: " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    width = w;
    height = h;
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* src =
            reinterpret_cast<const Color32*>(data) + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w);
        std::copy_n(src, w, pixels.begin() + static_cast<ptrdiff_t>(y) * w);
    }
    stbi_image_free(data);
    return true;
}

}  // namespace eng
