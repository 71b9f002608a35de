/*
 * Holds a picture as a CPU pixel buffer and moves it to a GL texture only when a draw asks for the
 * handle. File bytes are decoded into bottom-up rows, Apply then merely sets flags, and GlHandle
 * does the GL work those flags call for. Building and editing therefore need no GL context, while
 * GlHandle does, and so does removing a texture that already has a GL name. The pixel buffer, the
 * readable, dirty and destroyed flags and the GL name are the shared state; pixel writes after the
 * first upload reach the GPU only through another Apply.
 */
#include "engine/render/Texture.h"

#include <GLES3/gl3.h>
#include <stb_image.h>

#include <algorithm>
#include <optional>

#include "engine/assets/Assets.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {

Texture::Texture(int width, int height, bool mipChain)
    : _width(std::max(1, width)), _height(std::max(1, height)), _mipChain(mipChain) {
    // While the texture is readable, the buffer holds exactly _width * _height entries; the index
    // arithmetic and size checks below rely on it.
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), Color32{});
}

Texture::~Texture() {
    if (_gl) glDeleteTextures(1, &_gl);
}

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, bool mipChain, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The decoder takes the length as an int, so a longer input must be turned away before the
    // casts below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = "empty file";
        return nullptr;
    }
    // The size comes from the header first: a few bytes must not be able to ask for gigabytes.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                               &channels)) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not a PNG picture";
        return nullptr;
    }
    // Both limits are inclusive: 4096 x 4096 passes, while 4097 x 1 fails on its side.
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide || static_cast<int64_t>(w) * h > MaxPixels) {
        if (error) *error = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large";
        return nullptr;
    }
    // The final 4 asks for RGBA whatever the file stores, which is what lets the result be read as
    // Color32 below.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unknown format";
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h, mipChain);
    // The decoder gives the top row first; textures count rows from the bottom.
    const size_t row = static_cast<size_t>(w);
    // With h = 3, row 0 of the texture is copied from decoder row 2, row 1 from row 1 and row 2
    // from row 0.
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const Color32*>(data) + static_cast<size_t>(h - 1 - y) * row;
        std::copy(src, src + row, tex->_pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
    }
    stbi_image_free(data);
    return tex;
}

std::shared_ptr<Texture> Texture::FromFileBytes(std::string_view path, const std::string& file,
                                                const std::optional<std::string>& bytes, std::string readError,
                                                std::string* errorLine) {
    std::string error = std::move(readError);
    // The read error counts only when there are no bytes; otherwise Decode replaces it with its
    // own reason on failure.
    std::shared_ptr<Texture> tex = bytes ? Texture::Decode(*bytes, true, &error) : nullptr;
    if (!bytes && error.empty()) error = "could not be read";
    if (!tex) {
        if (errorLine)
            *errorLine = App::Tagged("cannot decode picture ") + std::string(path) + " (" + file + "): " + error;
        return nullptr;
    }
    tex->Name = Assets::NameOf(path);
    // This only sets flags and makes no GL call, so it can run on a thread without a context.
    tex->Apply(true, true);
    return tex;
}

namespace {
// The picture of an asset from its file's bytes, as Load makes it, its error line logged.
std::shared_ptr<Texture> LoggedFromFileBytes(std::string_view path, const std::string& file,
                                             const std::optional<std::string>& bytes, std::string error) {
    std::string line;
    std::shared_ptr<Texture> tex = Texture::FromFileBytes(path, file, bytes, std::move(error), &line);
    if (!tex) Log::Error(line);
    return tex;
}
}  // namespace

std::shared_ptr<Texture> Texture::Load(std::string_view path) {
    const std::string file = Assets::Resolve(path, {".png"});
    // An unresolved path ends here without a log line; failures after this point are logged.
    if (file.empty()) return nullptr;
    std::string error;
    std::optional<std::string> bytes = Assets::ReadBytes(file, &error);
    return LoggedFromFileBytes(path, file, bytes, error);
}

void Texture::Fetch(std::string_view path, FetchDone done) {
    const std::string file = Assets::Resolve(path, {".png"});
    if (file.empty()) {
        done(nullptr);
        return;
    }
    // The callback may run after Fetch has returned, so it owns copies of the path and file name
    // instead of keeping the caller's string_view.
    Assets::Fetch(file, [path = std::string(path), file, done = std::move(done)](std::optional<std::string> bytes) {
        done(LoggedFromFileBytes(path, file, bytes, bytes ? std::string() : Assets::WhyNotRead(file)));
    });
}

void Texture::Destroy() {
    if (_destroyed) return;
    _destroyed = true;
    _readable = false;
    // Swapping with an empty vector releases the memory, which clear() would not promise.
    std::vector<Color32>().swap(_pixels);
    if (_gl) glDeleteTextures(1, &_gl);
    // Zeroing the name keeps the destructor from deleting it a second time; the object itself
    // lives on for whoever still shares it.
    _gl = 0;
}

namespace {
// Destroy also clears the readable flag, so the destroyed flag picks the message when both apply.
bool CheckWritable(const Texture& t, bool readable, bool destroyed) {
    if (readable && !destroyed) return true;
    Log::Error(App::Tagged("texture ") + (t.Name.empty() ? std::string("(unnamed)") : t.Name) +
               (destroyed ? " was destroyed; pixels not written" : " is not readable; pixels not written"));
    return false;
}
}  // namespace

void Texture::SetPixels32(std::span<const Color32> pixels) {
    if (!CheckWritable(*this, _readable, _destroyed)) return;
    // A wrong count rejects the whole write, leaving the old pixels as they were.
    if (pixels.size() != _pixels.size()) {
        Log::Error(App::Tagged("texture ") + Name + ": SetPixels32 needs " + std::to_string(_pixels.size()) +
                   " pixels, got " + std::to_string(pixels.size()));
        return;
    }
    std::copy(pixels.begin(), pixels.end(), _pixels.begin());
}

void Texture::SetPixels(std::span<const glm::vec4> pixels) {
    if (!CheckWritable(*this, _readable, _destroyed)) return;
    if (pixels.size() != _pixels.size()) {
        Log::Error(App::Tagged("texture ") + Name + ": SetPixels needs " + std::to_string(_pixels.size()) +
                   " pixels, got " + std::to_string(pixels.size()));
        return;
    }
    for (size_t i = 0; i < pixels.size(); ++i) _pixels[i] = Color32::FromVec4(pixels[i]);
}

void Texture::SetPixel(int x, int y, Color32 color) {
    if (!CheckWritable(*this, _readable, _destroyed)) return;
    // Coordinates outside the picture are dropped without a log line.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)] = color;
}

Color32 Texture::GetPixel32(int x, int y) const {
    // The flag is tested, not the buffer, because Apply can end readability while the pixels still
    // wait for their upload.
    if (!_readable || x < 0 || y < 0 || x >= _width || y >= _height) return {};
    return _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)];
}

std::vector<Color32> Texture::GetPixels32() const {
    return _readable ? _pixels : std::vector<Color32>{};
}

std::vector<glm::vec4> Texture::GetPixels() const {
    std::vector<glm::vec4> out;
    if (!_readable) return out;
    out.reserve(_pixels.size());
    for (const Color32& c : _pixels) out.push_back(c.ToVec4());
    return out;
}

bool Texture::TryGetPixels32(int x, int y, int w, int h, std::vector<Color32>& out, std::string& error) const {
    const std::string name = Name.empty() ? std::string("(unnamed)") : Name;
    // Tested before readability, since a destroyed texture is unreadable too and would get the
    // less exact message.
    if (_destroyed) {
        error = "texture " + name + " was destroyed";
        return false;
    }
    if (!_readable) {
        error = "texture " + name + " is not readable";
        return false;
    }
    // A block with zero width or height inside the bounds is accepted and gives an empty result.
    // On failure `out` is left untouched.
    if (w < 0 || h < 0 || x < 0 || y < 0 || x + w > _width || y + h > _height) {
        error = "block (" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(w) + "x" +
                std::to_string(h) + " is outside texture " + name + " of " + std::to_string(_width) + "x" +
                std::to_string(_height);
        return false;
    }
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        // In a texture 8 wide, a block at (2, 1) starts its first row at element 10 and its second
        // at 18.
        const auto* src = _pixels.data() + static_cast<size_t>(y + row) * static_cast<size_t>(_width) + x;
        std::copy(src, src + w, out.begin() + static_cast<std::ptrdiff_t>(row) * w);
    }
    return true;
}

void Texture::Apply(bool updateMipmaps, bool keepReadable) {
    if (_destroyed) return;
    if (!_readable) {
        Log::Error(App::Tagged("texture ") + Name + " is not readable; Apply has nothing to upload");
        return;
    }
    _dirty = true;
    // Until a chain exists on the GPU the request is forced on, because a chained texture needs
    // its first set of levels whatever the caller passed.
    _updateMips = updateMipmaps || !_glHasMips;
    if (!keepReadable) {
        // Reads and writes stop now, but the buffer must survive until GlHandle has uploaded it,
        // hence the second flag.
        _readable = false;
        _dropAfterUpload = true;
    }
}

namespace {
GLint GlWrap(TextureWrap wrap) {
    switch (wrap) {
        case TextureWrap::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureWrap::MirroredRepeat:
            return GL_MIRRORED_REPEAT;
        case TextureWrap::Repeat:
            break;
    }
    // Repeat leaves the switch and ends here.
    return GL_REPEAT;
}
}  // namespace

void ApplyGlSampler(unsigned glTarget, TextureFilter filter, TextureWrap wrapU, TextureWrap wrapV, bool mips) {
    // Magnification has no mipmap variants, so only Point changes magFilter. The mipmap filters
    // are chosen only with mips, as a GL texture lacking its chain is incomplete under them.
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    switch (filter) {
        case TextureFilter::Point:
            minFilter = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            magFilter = GL_NEAREST;
            break;
        case TextureFilter::Bilinear:
            minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            break;
        case TextureFilter::Trilinear:
            minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            break;
    }
    glTexParameteri(glTarget, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(glTarget, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(glTarget, GL_TEXTURE_WRAP_S, GlWrap(wrapU));
    glTexParameteri(glTarget, GL_TEXTURE_WRAP_T, GlWrap(wrapV));
}

void Texture::ApplySampler() {
    // Asks for mipmap filtering only once the chain has really been generated.
    ApplyGlSampler(GL_TEXTURE_2D, Filter, Wrap, Wrap, _mipChain && _glHasMips);
    // Remembered so that GlHandle can notice a later change to the public Wrap or Filter fields.
    _glWrap = Wrap;
    _glFilter = Filter;
    _glSamplerSet = true;
}

unsigned Texture::GlHandle() {
    if (_destroyed) return 0;
    const bool needUpload = _dirty && !_pixels.empty();
    // Nothing changed, so the name is returned without binding it; callers cannot count on the
    // texture being bound afterwards.
    if (!needUpload && _gl && _glSamplerSet && _glWrap == Wrap && _glFilter == Filter) return _gl;
    if (!_gl) glGenTextures(1, &_gl);
    glBindTexture(GL_TEXTURE_2D, _gl);
    if (needUpload) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Replaces level 0 only. Smaller levels keep their old content unless they are regenerated
        // below.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, _pixels.data());
        if (_mipChain && _updateMips) {
            glGenerateMipmap(GL_TEXTURE_2D);
            _glHasMips = true;
        } else if (_mipChain && !_glHasMips) {
            glGenerateMipmap(GL_TEXTURE_2D);
            _glHasMips = true;
        }
        _dirty = false;
        if (_dropAfterUpload) {
            // GL has copied the pixels by the time glTexImage2D returns, so the buffer can go.
            std::vector<Color32>().swap(_pixels);
            _dropAfterUpload = false;
        }
    }
    // Must follow the upload, which may have just created the mipmaps the filter choice depends
    // on, and needs the binding made above.
    ApplySampler();
    return _gl;
}

}  // namespace eng
