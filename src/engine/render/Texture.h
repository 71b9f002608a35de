#pragma once
// Texture: an RGBA 8-bit picture. Pixels are numbered from the bottom-left corner, x to the right and y upwards
// (the way GL stores rows), so pixel (x, y) is element y * Width() + x of every pixel array here.
//
// The CPU copy is what SetPixels/GetPixels work on. Apply() hands it to the GPU (the upload itself happens at the
// next draw, so textures can be built before any GL context exists) and may drop the CPU copy. Textures are shared
// through std::shared_ptr by the sprites and materials that show them; nothing frees one while it is in use.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Color32.h"

namespace eng {

// Repeat: the picture tiles. Clamp: its edge texels go on. MirroredRepeat: it tiles, every other copy mirrored (so
// the picture and its mirror image meet at their shared edge).
enum class TextureWrap { Repeat, Clamp, MirroredRepeat };
// Point: nearest texel. Bilinear: linear within a mipmap level (nearest level). Trilinear: linear across levels.
enum class TextureFilter { Point, Bilinear, Trilinear };

// Sets the filter and the wrap across (u) and up (v) of the texture bound to glTarget (GL_TEXTURE_2D or
// GL_TEXTURE_2D_ARRAY); with mips the minification filter uses its mipmap chain. Renderer side: needs a current
// context.
void ApplyGlSampler(unsigned glTarget, TextureFilter filter, TextureWrap wrapU, TextureWrap wrapV, bool mips);

class Texture {
public:
    // A width x height texture (each at least 1), every pixel transparent black, readable. With mipChain the GPU
    // copy has a full chain of mipmaps, rebuilt by Apply(updateMipmaps = true).
    Texture(int width, int height, bool mipChain = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A picture asset by path without extension: "Heads/ruvo" is <data folder>/Heads/ruvo.png (PNG only). The
    // result is readable, has a mipmap chain, repeat wrap and bilinear filtering, and is named after the
    // path's last part. A missing file gives null silently; a file that does not decode gives null and an error log
    // line "<log prefix>cannot decode picture <path> ...". Never throws.
    static std::shared_ptr<Texture> Load(std::string_view path);
    // As Load, with the file's bytes brought by Assets::Fetch: a deferred file (the web page's pictures that come
    // after the first frame) arrives between frames, any other file at once, before Fetch returns. `done` gets
    // the texture, or null (a missing file silently; one that does not decode with Load's error line).
    using FetchDone = std::function<void(std::shared_ptr<Texture>)>;
    static void Fetch(std::string_view path, FetchDone done);
    // As Load, from the bytes of the asset's file once they are read (none when they could not be; readError says
    // why): the picture, or null with *errorLine set to the line Load would log. Logs nothing and touches nothing
    // shared, so a worker thread may decode a picture with it.
    static std::shared_ptr<Texture> FromFileBytes(std::string_view path, const std::string& file,
                                                  const std::optional<std::string>& bytes, std::string readError,
                                                  std::string* errorLine);
    // Decodes PNG bytes; null (and *error set) when they do not decode or the header asks for more than MaxSide
    // pixels a side or MaxPixels in all (checked before decoding).
    static std::shared_ptr<Texture> Decode(std::string_view bytes, bool mipChain, std::string* error = nullptr);
    static constexpr int MaxSide = 4096;
    static constexpr int64_t MaxPixels = int64_t{4096} * 4096;

    std::string Name;
    TextureWrap Wrap = TextureWrap::Repeat;
    TextureFilter Filter = TextureFilter::Bilinear;

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool MipChain() const { return _mipChain; }
    // The CPU copy is kept (true until Apply(..., keepReadable = false) or Destroy).
    bool Readable() const { return _readable; }
    // Destroy() was called: the texture holds nothing and draws as plain white. Caches test this to rebuild.
    bool Destroyed() const { return _destroyed; }
    void Destroy();

    // ---- pixels (CPU copy; each call is ignored with an error line when the texture is not readable) ----
    // Whole-texture writes take exactly Width() * Height() pixels, bottom row first.
    void SetPixels32(std::span<const Color32> pixels);
    void SetPixels(std::span<const glm::vec4> pixels);
    void SetPixel(int x, int y, Color32 color);
    // Transparent black outside the texture or when it is not readable.
    Color32 GetPixel32(int x, int y) const;
    // Every pixel, bottom row first; empty when not readable.
    std::vector<Color32> GetPixels32() const;
    std::vector<glm::vec4> GetPixels() const;
    // The block of w x h pixels whose bottom-left corner is (x, y), bottom row first. False, with a message in
    // error, when the texture is not readable or the block does not lie wholly inside it.
    bool TryGetPixels32(int x, int y, int w, int h, std::vector<Color32>& out, std::string& error) const;
    // Direct read access to the CPU copy (empty when not readable).
    const std::vector<Color32>& Pixels() const { return _pixels; }

    // Marks the CPU copy for upload at the next draw. updateMipmaps rebuilds the chain (textures with one);
    // keepReadable = false drops the CPU copy once uploaded and makes Readable() false at once.
    void Apply(bool updateMipmaps = true, bool keepReadable = true);

    // ---- renderer side ----
    // The GL texture name, uploading first when the CPU copy changed; 0 when destroyed. Needs a current context.
    unsigned GlHandle();

private:
    void ApplySampler();

    int _width;
    int _height;
    bool _mipChain;
    bool _readable = true;
    bool _destroyed = false;
    bool _dirty = true;
    bool _updateMips = true;
    bool _dropAfterUpload = false;
    std::vector<Color32> _pixels;
    unsigned _gl = 0;
    bool _glHasMips = false;
    TextureWrap _glWrap = TextureWrap::Repeat;
    TextureFilter _glFilter = TextureFilter::Bilinear;
    bool _glSamplerSet = false;
};

}  // namespace eng
