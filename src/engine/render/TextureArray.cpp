/*
 * Collects layers of pixels on the CPU and copies them into one GL array texture later, either for
 * all waiting arrays at once or when a single array's handle is asked for. SetLayer checks a
 * layer, completes its mipmaps if needed, queues it and enters the array in a process-wide list.
 * Upload empties the queue, and its callers take the array off that list. The list holds plain
 * pointers, so an array must leave it before it dies.
 */
#include "engine/render/TextureArray.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

// Arrays with layers waiting for their upload. Part of the process-wide GL context, like the textures themselves.
std::vector<TextureArray*>& Waiting() {
    static std::vector<TextureArray*> arrays;
    return arrays;
}

// Harmless for an array that is not in the list.
void Forget(TextureArray* array) {
    auto& arrays = Waiting();
    arrays.erase(std::remove(arrays.begin(), arrays.end(), array), arrays.end());
}

}  // namespace

TextureArray::TextureArray(int width, int height, int layers, bool mipChain)
    : _width(std::max(1, width)), _height(std::max(1, height)), _layers(std::max(1, layers)) {
    // Uses the clamped members, not the parameters, so a size of 0 counts as 1.
    _levelCount = mipChain ? LevelCountFor(_width, _height) : 1;
    _given.assign(static_cast<size_t>(_layers), false);
}

TextureArray::~TextureArray() {
    // Otherwise UploadWaiting would later follow a pointer to a dead array.
    Forget(this);
    if (_gl) glDeleteTextures(1, &_gl);
}

int TextureArray::LevelCountFor(int width, int height) {
    int levels = 1;
    // The longer side decides: 5 x 3 goes through sides 5, 2 and 1, giving 3 levels.
    for (int side = std::max(width, height); side > 1; side /= 2) ++levels;
    return levels;
}

TextureArray::Levels TextureArray::MipChain(std::vector<Color32> picture, int width, int height) {
    Levels levels;
    width = std::max(1, width);
    height = std::max(1, height);
    const int count = LevelCountFor(width, height);
    levels.reserve(static_cast<size_t>(count));
    levels.push_back(std::move(picture));
    for (int level = 1; level < count; ++level) {
        const std::vector<Color32>& src = levels.back();
        const int w = std::max(1, width / 2), h = std::max(1, height / 2);
        std::vector<Color32> dst(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Captures width and height by reference, so it follows the source level as the loop
        // shrinks them.
        auto at = [&](int x, int y) -> const Color32& {
            return src[static_cast<size_t>(std::min(y, height - 1)) * static_cast<size_t>(width) +
                       static_cast<size_t>(std::min(x, width - 1))];
        };
        for (int y = 0; y < h; ++y) {
            // Where the source is one pixel high both rows are the same, so each pixel counts
            // twice and the mean of four equals that of two. Columns work alike.
            const int y0 = 2 * y, y1 = height > 1 ? 2 * y + 1 : 2 * y;
            for (int x = 0; x < w; ++x) {
                const int x0 = 2 * x, x1 = width > 1 ? 2 * x + 1 : 2 * x;
                const Color32 &a = at(x0, y0), &b = at(x1, y0), &c = at(x0, y1), &d = at(x1, y1);
                // Adding 2 before dividing rounds to nearest, halves up: 0, 0, 1, 1 gives 1, and
                // 0, 0, 0, 1 gives 0.
                auto mean = [](int p, int q, int r, int s) { return static_cast<uint8_t>((p + q + r + s + 2) / 4); };
                dst[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = {
                    mean(a.r, b.r, c.r, d.r), mean(a.g, b.g, c.g, d.g), mean(a.b, b.b, c.b, d.b),
                    mean(a.a, b.a, c.a, d.a)};
            }
        }
        levels.push_back(std::move(dst));
        // The level just made is the next source; changing the size any earlier would break the
        // lookups above.
        width = w;
        height = h;
    }
    return levels;
}

bool TextureArray::SetLayer(int layer, Levels levels) {
    const std::string name = Name.empty() ? std::string("(unnamed)") : Name;
    if (layer < 0 || layer >= _layers) {
        Log::Error(App::Tagged("texture array ") + name + ": no layer " + std::to_string(layer) + " (it has " +
                   std::to_string(_layers) + ")");
        return false;
    }
    const size_t picture = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    // Checked before MipChain runs, which indexes the picture without testing its length.
    if (levels.empty() || levels.front().size() != picture) {
        Log::Error(App::Tagged("texture array ") + name + ": layer " + std::to_string(layer) + " needs " +
                   std::to_string(picture) + " pixels, got " +
                   std::to_string(levels.empty() ? 0 : levels.front().size()));
        return false;
    }
    if (_levelCount > 1 && levels.size() == 1) {
        levels = MipChain(std::move(levels.front()), _width, _height);
    } else if (static_cast<int>(levels.size()) != _levelCount) {
        Log::Error(App::Tagged("texture array ") + name + ": layer " + std::to_string(layer) + " has " +
                   std::to_string(levels.size()) + " levels, the array " + std::to_string(_levelCount));
        return false;
    }
    // Walks the sizes by the same halving as MipChain, since Upload reads that many pixels from
    // each level. Nothing has been stored yet, so a refusal keeps any earlier layer.
    for (int level = 1, w = _width, h = _height; level < _levelCount; ++level) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        if (levels[static_cast<size_t>(level)].size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
            Log::Error(App::Tagged("texture array ") + name + ": level " + std::to_string(level) + " of layer " +
                       std::to_string(layer) + " has the wrong size");
            return false;
        }
    }
    _given[static_cast<size_t>(layer)] = true;
    // A layer still in the queue is replaced there, so it uploads once; one already uploaded is
    // queued anew and overwrites its GPU copy.
    auto same = std::find_if(_waiting.begin(), _waiting.end(), [layer](const auto& w) { return w.first == layer; });
    if (same != _waiting.end()) {
        same->second = std::move(levels);
    } else {
        _waiting.emplace_back(layer, std::move(levels));
    }
    auto& arrays = Waiting();
    if (std::find(arrays.begin(), arrays.end(), this) == arrays.end()) arrays.push_back(this);
    return true;
}

bool TextureArray::HasLayer(int layer) const {
    return layer >= 0 && layer < _layers && _given[static_cast<size_t>(layer)];
}

int TextureArray::WaitingLayers() const {
    return static_cast<int>(_waiting.size());
}

void TextureArray::Upload() {
    const bool first = _gl == 0;
    if (first) glGenTextures(1, &_gl);
    glBindTexture(GL_TEXTURE_2D_ARRAY, _gl);
    // glTexStorage3D fixes the size and level count for good, so it may run only once for each GL
    // name.
    if (first) glTexStorage3D(GL_TEXTURE_2D_ARRAY, _levelCount, GL_RGBA8, _width, _height, _layers);
    if (!_waiting.empty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const auto& [layer, levels] : _waiting) {
            for (int level = 0, w = _width, h = _height; level < _levelCount; ++level) {
                glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                levels[static_cast<size_t>(level)].data());
                w = std::max(1, w / 2);
                h = std::max(1, h / 2);
            }
        }
        // Frees the CPU copies along with the queue's own memory.
        std::vector<std::pair<int, Levels>>().swap(_waiting);
    }
    // Relies on the array still being bound from above.
    if (!SamplerCurrent()) ApplySampler();
}

bool TextureArray::SamplerCurrent() const {
    return _glSamplerSet && _glWrapU == WrapU && _glWrapV == WrapV && _glFilter == Filter;
}

void TextureArray::ApplySampler() {
    ApplyGlSampler(GL_TEXTURE_2D_ARRAY, Filter, WrapU, WrapV, _levelCount > 1);
    _glWrapU = WrapU;
    _glWrapV = WrapV;
    _glFilter = Filter;
    _glSamplerSet = true;
}

unsigned TextureArray::GlHandle() {
    // A changed wrap or filter also leads to Upload, which then only sets the sampler if no layer
    // waits.
    if (!_gl || !_waiting.empty() || !SamplerCurrent()) {
        Upload();
        Forget(this);
    }
    return _gl;
}

void TextureArray::UploadWaiting() {
    auto& arrays = Waiting();
    if (arrays.empty()) return;
    // Calls Upload rather than GlHandle, because GlHandle erases from the very list being walked
    // here.
    for (TextureArray* array : arrays) array->Upload();
    arrays.clear();
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

}  // namespace eng
