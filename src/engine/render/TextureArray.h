#pragma once
// TextureArray: a stack of equally sized RGBA 8-bit pictures in one GL texture (a 2D array texture), so meshes
// that show different pictures can still draw in one instanced call. A material whose MainTextureArray is set
// samples it instead of MainTexture, each mesh at the layer its renderer names (MeshRenderer::TextureLayer,
// per instance like the renderer's colour). Pixels are numbered as in Texture: bottom row first.
//
// The GPU storage of every layer and mipmap level is made once, at the first upload. Layers are given one at a
// time (SetLayer) and each given layer is uploaded at the start of the next frame a Renderer draws, whether or not
// anything shows the array in that frame, or earlier when a draw needs it; its CPU copy is then dropped. Giving
// one layer a frame spreads a large array's upload over as many frames. A layer never given has no defined
// content: draw only the layers given.
//
// Main thread only, except MipChain, which only computes.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/render/Texture.h"

namespace eng {

class TextureArray {
public:
    // Each level of a picture's mipmap chain, level 0 (the picture) first.
    using Levels = std::vector<std::vector<Color32>>;

    // width x height pixels a layer (each at least 1), `layers` layers (at least 1); with mipChain every layer
    // has a full chain of mipmaps.
    TextureArray(int width, int height, int layers, bool mipChain);
    ~TextureArray();
    TextureArray(const TextureArray&) = delete;
    TextureArray& operator=(const TextureArray&) = delete;

    std::string Name;
    // The wrap across (u) and up (v).
    TextureWrap WrapU = TextureWrap::Repeat;
    TextureWrap WrapV = TextureWrap::Repeat;
    TextureFilter Filter = TextureFilter::Bilinear;

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Layers() const { return _layers; }
    // Levels of each layer: 1 without a mipmap chain, else down to 1 x 1.
    int LevelCount() const { return _levelCount; }
    static int LevelCountFor(int width, int height);

    // The full mipmap chain of a width x height picture (width * height pixels, bottom row first): each level half
    // the size of the one before (rounded down, at least 1), each pixel the rounded mean of the 2 x 2 block of the
    // level above (a 2 x 1 or 1 x 2 block where that level is one pixel thin; an odd last row or column of the level
    // above is left out).
    // Pure computation: any thread may call it, so the chain can be made before its layer is given.
    static Levels MipChain(std::vector<Color32> picture, int width, int height);

    // Gives layer `layer`: level 0 and, for an array with a mipmap chain, either the whole chain (as MipChain
    // makes it) or level 0 alone (the rest is then computed here). A layer given again replaces the first. False,
    // with an error line naming the array, when the layer is out of range or a level has the wrong pixel count.
    bool SetLayer(int layer, Levels levels);
    // Whether the layer was given (uploaded or still waiting).
    bool HasLayer(int layer) const;
    // Layers given whose upload has not happened yet.
    int WaitingLayers() const;

    // ---- renderer side ----
    // The GL texture name, uploading every waiting layer first. Needs a current context.
    unsigned GlHandle();
    // Uploads the waiting layers of every array (the renderer, at the start of each frame it draws).
    static void UploadWaiting();

private:
    void Upload();
    void ApplySampler();
    bool SamplerCurrent() const;

    int _width;
    int _height;
    int _layers;
    int _levelCount;
    std::vector<bool> _given;
    std::vector<std::pair<int, Levels>> _waiting;
    unsigned _gl = 0;
    bool _glSamplerSet = false;
    TextureWrap _glWrapU = TextureWrap::Repeat;
    TextureWrap _glWrapV = TextureWrap::Repeat;
    TextureFilter _glFilter = TextureFilter::Bilinear;
};

}  // namespace eng
