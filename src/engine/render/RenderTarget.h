#pragma once
// RenderTarget: an offscreen colour (RGBA 8-bit) and depth buffer a camera can draw into instead of the window
// (tests, captures). With samples > 0 it is multisampled and resolved when read. Where GL can sample a
// multisampled texture (GL ES 3.1 and later; not WebGL 2), the samples are kept in one, so a shader can read
// them directly (SampleTexture); otherwise in a renderbuffer.
#include <cstdint>
#include <vector>

#include "engine/render/Color32.h"

namespace eng {

class RenderTarget {
public:
    RenderTarget(int width, int height, int samples = 0);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Samples() const { return _samples; }

    // Every pixel, bottom row first (resolving a multisampled target first). Needs a current context.
    std::vector<Color32> ReadPixels();
    Color32 ReadPixel(int x, int y);

    // The GL texture holding the picture (resolving the samples into it first when multisampled); 0 when GL
    // refused the target. Leaves the default framebuffer bound.
    unsigned ResolvedTexture();
    // The multisampled GL texture holding the samples themselves (a sampler2DMS reads it), made on first use;
    // 0 when the samples are in a renderbuffer (no samples, or a GL that cannot sample them) or GL refused the
    // target. TextureSamples is how many it holds (the driver may give more than were asked for).
    unsigned SampleTexture();
    int TextureSamples() const { return _textureSamples; }

    // ---- renderer side ----
    // Makes the framebuffer current for drawing (created on first use); false when GL refused it.
    bool BindForDrawing();
    // Makes the buffers now without asking GL whether it takes them: the question waits until the driver has
    // done everything asked of it so far (in a browser, a round trip to its GPU process and the buffers' making),
    // which the window's target, made before the first frame, need not wait for. Verify asks it later; reading
    // the pixels asks it first. Does nothing when the buffers are made already.
    void CreateUnverified();
    // Whether GL took the buffers (asking now if CreateUnverified left the question open); false, with the error
    // line, when it did not, and the target is refused from then on.
    bool Verify();

private:
    bool Create(bool verify = true);
    void Refuse();
    bool Resolve();

    int _width, _height, _samples;
    bool _created = false, _failed = false;
    bool _unverified = false;                     // made by CreateUnverified, GL not asked yet
    unsigned _fbo = 0, _color = 0, _depth = 0;    // drawing framebuffer (renderbuffers when multisampled)
    int _textureSamples = 0;                      // > 0: _color is a multisampled texture with these samples
    unsigned _resolveFbo = 0, _resolveColor = 0;  // single-sample copy of a multisampled target
};

}  // namespace eng
