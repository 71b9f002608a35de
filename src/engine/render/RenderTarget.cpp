/*
 * Builds GL framebuffers on first use and hands out their contents as textures or pixels. Drawing
 * goes to _fbo; with samples, Resolve blits that into the single-sample _resolveFbo, which the
 * pixel readers use. _created, _failed and _unverified carry the state between calls: creation is
 * tried once, a refusal is permanent, and a target made without asking GL counts as usable until
 * Verify runs.
 */
#include "engine/render/RenderTarget.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GLES3/gl31.h>
#endif

#include <algorithm>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {

// Makes no GL call, so it needs no context; a size below 1 becomes 1.
RenderTarget::RenderTarget(int width, int height, int samples)
    : _width(std::max(1, width)), _height(std::max(1, height)), _samples(std::max(0, samples)) {}

RenderTarget::~RenderTarget() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_resolveFbo) glDeleteFramebuffers(1, &_resolveFbo);
    if (_color) {
        // Renderbuffers and textures have separate names in GL, so the deletion must match the
        // kind Create chose.
        if (_samples > 0 && _textureSamples == 0)
            glDeleteRenderbuffers(1, &_color);
        else
            glDeleteTextures(1, &_color);
    }
    if (_resolveColor) glDeleteTextures(1, &_resolveColor);
    if (_depth) glDeleteRenderbuffers(1, &_depth);
}

namespace {
GLuint ColorTexture(int w, int h) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with this single level the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

#ifndef __EMSCRIPTEN__
// Whether the context can keep samples in a texture a shader reads (GL ES 3.1 and later). WebGL 2 cannot, so
// the web build never asks.
bool CanSampleMultisampleTextures() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 3 || (major == 3 && minor >= 1);
}

// A multisampled colour texture; `samples` becomes the count the driver gave it, 0 when it gave none.
GLuint MultisampleColorTexture(int w, int h, int& samples) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, tex);
    // Fixed sample locations: the depth buffer beside it is a renderbuffer, and a mix needs them.
    glTexStorage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, w, h, GL_TRUE);
    GLint given = 0;
    // The driver may round the count up, so the texture is asked what it really holds.
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &given);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    samples = given;
    return tex;
}
#endif
}  // namespace

bool RenderTarget::Create(bool verify) {
    // Set before the outcome is known, so a refused target is not built again on each use.
    _created = true;
    if (_samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking for 8 where GL allows 4 leaves 4; a limit of 0 leads to the single-sample branch.
        _samples = std::min(_samples, std::max(0, static_cast<int>(maxSamples)));
    }
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glGenRenderbuffers(1, &_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    if (_samples > 0) {
        int depthSamples = _samples;
#ifndef __EMSCRIPTEN__
        if (CanSampleMultisampleTextures()) {
            int given = _samples;
            const GLuint tex = MultisampleColorTexture(_width, _height, given);
            if (given > 0) {
                _color = tex;
                _textureSamples = depthSamples = given;  // every attachment must have the same count
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, _color, 0);
            } else {
                // _textureSamples stays 0 here, which sends the code below to the renderbuffer.
                glDeleteTextures(1, &tex);
            }
        }
#endif
        if (_textureSamples == 0) {
            glGenRenderbuffers(1, &_color);
            glBindRenderbuffer(GL_RENDERBUFFER, _color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, _width, _height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
        }
        // The colour renderbuffer may have taken the binding, and the storage call acts on
        // whatever is bound.
        glBindRenderbuffer(GL_RENDERBUFFER, _depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, depthSamples, GL_DEPTH_COMPONENT24, _width, _height);
    } else {
        _color = ColorTexture(_width, _height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _width, _height);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    bool ok = !verify || glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && _samples > 0) {
        glGenFramebuffers(1, &_resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
        _resolveColor = ColorTexture(_width, _height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _resolveColor, 0);
        ok = !verify || glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _unverified = !verify;
    if (!ok) Refuse();
    return ok;
}

void RenderTarget::CreateUnverified() {
    if (!_created) Create(false);
}

bool RenderTarget::Verify() {
    // A target not created yet also answers true here; ReadPixels relies on Resolve to create and
    // check it.
    if (!_unverified) return !_failed;
    _unverified = false;
    bool ok = true;
    for (unsigned fbo : {_fbo, _resolveFbo}) {
        // Without samples _resolveFbo is 0, which would bind and test the window's framebuffer
        // instead.
        if (!fbo) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) Refuse();
    return ok;
}

// The GL objects are kept until the destructor; the flag alone blocks further use.
void RenderTarget::Refuse() {
    _failed = true;
    Log::Error(App::Tagged("offscreen render target ") + std::to_string(_width) + "x" + std::to_string(_height) +
               " is not supported by this GL");
}

bool RenderTarget::BindForDrawing() {
    if (!_created) Create();
    if (_failed) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    return true;
}

bool RenderTarget::Resolve() {
    if (!_created) Create();
    if (_failed) return false;
    if (_samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
        // Both rectangles are equal because a multisample resolve in GL ES cannot scale or shift.
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // glReadPixels cannot read a multisampled framebuffer, so the copy is left bound for
        // reading.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFbo);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    }
    return true;
}

unsigned RenderTarget::SampleTexture() {
    if (!_created) Create();
    return _failed ? 0 : _textureSamples > 0 ? _color : 0;
}

unsigned RenderTarget::ResolvedTexture() {
    // Each call resolves again, so the texture holds what has been drawn up to now.
    if (!Resolve()) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return _samples > 0 ? _resolveColor : _color;
}

std::vector<Color32> RenderTarget::ReadPixels() {
    std::vector<Color32> out(static_cast<size_t>(_width) * static_cast<size_t>(_height));
    // Verify comes first because it may leave framebuffer 0 bound, while Resolve must leave its
    // read binding for glReadPixels. On refusal the caller still gets a full-sized vector of
    // default colours.
    if (!Verify() || !Resolve()) return out;
    // Rows must be tight to fit the vector: an alignment of 8 left by other code would pad odd
    // widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
}

Color32 RenderTarget::ReadPixel(int x, int y) {
    Color32 c;
    // Coordinates are checked before any GL call. The whole target is resolved even for one pixel,
    // so ReadPixels is cheaper for many.
    if (x < 0 || y < 0 || x >= _width || y >= _height || !Verify() || !Resolve()) return c;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return c;
}

}  // namespace eng
