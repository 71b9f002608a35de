#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstddef>
#include <cstdint>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Assert.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Light.h"
#include "engine/render/PresentPass.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderable.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureArray.h"

namespace eng {
namespace {

// CPU time this thread has spent, in seconds.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

static_assert(sizeof(QuadVertex) == 24, "quad vertices are packed as 3 + 2 floats and 4 bytes");

// A quad corner as the renderer streams it: the corner and whether its quad adds its light (attribute 1,
// read by the sprite program that draws mixed runs, see Mixable).
struct StreamVertex {
    QuadVertex corner;
    float additive;
};

// Sprites drawn with the default sprite shader either blended over (SrcAlpha, OneMinusSrcAlpha) or adding their
// light (SrcAlpha, One) can share one draw call: premultiplied, a blended quad is (rgb * a, a) and an adding one
// (rgb * a, 0), both under (One, OneMinusSrcAlpha), which gives every pixel's colour as the two calls would.
bool Mixable(const Material& m) {
    return m.Shader == Shader::SpriteDefault() && m.Op == BlendOp::Add && m.SrcBlend == BlendFactor::SrcAlpha &&
           (m.DstBlend == BlendFactor::OneMinusSrcAlpha || m.DstBlend == BlendFactor::One) && m.Properties().empty();
}
// Two mixable materials that differ at most in their destination factor.
bool MixTogether(const Material& a, const Material& b) {
    return Mixable(a) && Mixable(b) && a.Color == b.Color && a.ZWrite == b.ZWrite && a.Cull == b.Cull &&
           a.AlphaTest == b.AlphaTest && (!a.AlphaTest || a.AlphaCutoff == b.AlphaCutoff);
}

// Part of the process-wide GL context (see docs/architecture.md): programs are shared by all renderers and
// remember the frame their camera uniforms were set for, so the frames of every renderer count on one clock.
uint64_t g_frameClock = 0;

GLenum ToGl(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

}  // namespace

struct Renderer::Gpu {
    // One draw call of the frame's plan.
    struct Command {
        const Material* material;
        const Texture* texture;  // quads only
        const Mesh* mesh;        // null for quads
        uint32_t first;          // first instance, or first quad
        uint32_t count;          // instances, or quads
        bool mixed = false;      // quads of mixable materials (see Mixable), drawn premultiplied
    };
    // One instance of an instanced mesh draw: its world matrix, its colour and the layer of its material's
    // texture array (attributes 4-7, 8 and 9).
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        float layer;
    };
    struct BlendEntry {
        int queue;
        int order;
        float depth;
        uintptr_t materialKey;
        uintptr_t textureKey;  // the mesh, for meshes
        uint32_t sequence;
        bool isMesh;
        uint32_t index;
    };

    bool ready = false;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    GLuint overlayProgram = 0;
    PendingGlProgram overlayPending;
    GLint overlayToClip = -1, overlayAtlas = -1;
    bool overlayFailed = false;
    PresentPass present;  // the window's multisampled frame into the window
    GLuint instanceVbo = 0;
    GLuint white = 0;
    size_t quadVboBytes = 0, overlayVboBytes = 0, instanceBytes = 0;
    uint32_t indexQuads = 0;
    uint64_t frame = 0;

    std::vector<uint32_t> opaque;
    std::vector<BlendEntry> blended;
    std::vector<Command> commands;
    std::vector<Instance> instances;
    std::vector<StreamVertex> stream;

    // Frame values the programs get once per frame.
    glm::mat4 viewProj{1.f};
    glm::vec3 cameraPos{0.f}, cameraForward{0.f, 0.f, 1.f};
    int orthographic = 1;
    int lightCount = 0;
    glm::vec3 lightDir[Light::MaxDirectional]{};
    glm::vec3 lightColor[Light::MaxDirectional]{};
    glm::vec3 ambient{0.f};

    // What GL has now, so repeated settings are skipped.
    GLuint boundProgram = 0;
    int blendState = -1;  // -1 unknown, 0 off, else (src << 8 | dst) + 1
    int cullState = -1;
    int zwriteState = -1;
    bool arrayBound = false;  // a texture array is bound on its unit

    void Init();
    void ResetCache() {
        boundProgram = 0;
        blendState = cullState = zwriteState = -1;
    }
    // The only places that change GL's fixed-function state; each skips a setting GL already has.
    void SetBlend(bool on, BlendFactor src, BlendFactor dst);
    void SetCull(CullMode mode);
    void SetDepthWrite(bool on);
    // Leaves GL plain for whoever draws next: no program, vertex array or buffer bound, depth test, blending and
    // culling off, depth writes on.
    void LeavePlain();
    void AssertPlain();
    // Hand the program to the driver to compile (without waiting), once.
    void StartOverlayProgram();
    bool EnsureOverlayProgram();
    void EnsureIndexCapacity(uint32_t quads);
    static void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes);
    Shader::Program* ProgramFor(const Material& m, bool quads, bool mixed);
    void ApplyMaterial(Shader::Program& p, const Material& m, const Texture* texture);
    void ApplyFrame(Shader::Program& p);
    void Execute(const Command& c, RenderStats& stats);
    void DrawQuads(const Command& c, RenderStats& stats);
    void DrawMaxCoverage(const Command& c, RenderStats& stats);
};

void Renderer::Gpu::Init() {
    if (ready) return;
    ready = true;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &quadIbo);
    auto makeQuadVao = [this](GLuint& vao, GLuint& vbo) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = sizeof(StreamVertex);
        const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(StreamVertex, additive)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(QuadVertex, UV)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(QuadVertex, Color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBindVertexArray(0);
    };
    makeQuadVao(quadVao, quadVbo);

    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    const GLsizei stride = sizeof(OverlayVertex);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(OverlayVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(OverlayVertex, Uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(OverlayVertex, Color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(OverlayVertex, Params)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBindVertexArray(0);
}

void Renderer::Gpu::StartOverlayProgram() {
    if (overlayProgram || overlayFailed || overlayPending.Started()) return;
    overlayPending = StartGlProgram("Overlay", OverlayVertexSource(), OverlayFragmentSource());
}

bool Renderer::Gpu::EnsureOverlayProgram() {
    if (overlayProgram) return true;
    if (overlayFailed) return false;
    StartOverlayProgram();
    overlayProgram = FinishGlProgram(overlayPending);
    if (!overlayProgram) {
        overlayFailed = true;
        return false;
    }
    overlayToClip = glGetUniformLocation(overlayProgram, "uToClip");
    overlayAtlas = glGetUniformLocation(overlayProgram, "uAtlas");
    return true;
}

void Renderer::Gpu::SetBlend(bool on, BlendFactor src, BlendFactor dst) {
    const int blend = on ? ((static_cast<int>(src) << 8) | static_cast<int>(dst)) + 1 : 0;
    if (blend == blendState) return;
    if (blend == 0) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(ToGl(src), ToGl(dst), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    blendState = blend;
}

void Renderer::Gpu::SetCull(CullMode mode) {
    const int cull = static_cast<int>(mode);
    if (cull == cullState) return;
    if (mode == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    cullState = cull;
}

void Renderer::Gpu::SetDepthWrite(bool on) {
    const int zwrite = on ? 1 : 0;
    if (zwrite == zwriteState) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    zwriteState = zwrite;
}

// Debug builds: the renderer is the only code that binds programs and vertex arrays, so between its passes none
// is bound; anything else means GL state was set behind its back.
void Renderer::Gpu::AssertPlain() {
#ifndef NDEBUG
    GLint program = -1, vao = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    ENG_ASSERT(program == 0 && vao == 0, "GL state was left plain (no program, no vertex array)");
#endif
}

void Renderer::Gpu::LeavePlain() {
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (arrayBound) {
        glActiveTexture(GL_TEXTURE0 + Shader::Program::ArrayUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        glActiveTexture(GL_TEXTURE0);
        arrayBound = false;
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ResetCache();
}

void Renderer::Gpu::EnsureIndexCapacity(uint32_t quads) {
    if (quads <= indexQuads) return;
    const uint32_t capacity = std::max({quads, indexQuads * 2u, 1024u});
    std::vector<uint32_t> indices(static_cast<size_t>(capacity) * 6u);
    for (uint32_t q = 0; q < capacity; ++q) {
        uint32_t* i = &indices[static_cast<size_t>(q) * 6u];
        const uint32_t v = q * 4u;
        i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v, i[4] = v + 2, i[5] = v + 3;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    indexQuads = capacity;
}

void Renderer::Gpu::Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    if (bytes == 0) return;
    glBindBuffer(target, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // A fresh store each frame, so the GPU never waits for the previous frame's draws.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

Shader::Program* Renderer::Gpu::ProgramFor(const Material& m, bool quads, bool mixed) {
    static const std::shared_ptr<Shader> premultiplied = Shader::Find(Shader::SpritePremultipliedName);
    Shader* shader = mixed ? premultiplied.get() : m.Shader ? m.Shader.get() : Shader::SpriteDefault().get();
    const bool layered = !quads && m.MainTextureArray != nullptr;
    Shader::Program* p = quads ? shader->QuadProgram() : shader->MeshProgram(layered);
    if (!p) {
        Shader* fallback = Shader::SpriteDefault().get();
        p = quads ? fallback->QuadProgram() : fallback->MeshProgram(layered);
    }
    return p;
}

void Renderer::Gpu::ApplyFrame(Shader::Program& p) {
    if (p.frameStamp == frame) return;
    p.frameStamp = frame;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
    glUniform3fv(p.cameraForward, 1, glm::value_ptr(cameraForward));
    glUniform1i(p.orthographic, orthographic);
    glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    glUniform1i(p.lightCount, lightCount);
    if (lightCount > 0) {
        glUniform3fv(p.lightDir, lightCount, glm::value_ptr(lightDir[0]));
        glUniform3fv(p.lightColor, lightCount, glm::value_ptr(lightColor[0]));
    }
}

void Renderer::Gpu::ApplyMaterial(Shader::Program& p, const Material& m, const Texture* texture) {
    SetBlend(m.Blends(), m.SrcBlend, m.DstBlend);
    SetCull(m.Cull);
    SetDepthWrite(m.ZWrite);

    // The main texture on unit 0.
    const Texture* main = texture ? texture : m.MainTexture.get();
    glActiveTexture(GL_TEXTURE0);
    GLuint id = main ? const_cast<Texture*>(main)->GlHandle() : 0;
    if (!id) id = white;
    glBindTexture(GL_TEXTURE_2D, id);
    // A mesh material's texture array on its own unit (the programs for it sample that instead).
    if (p.mainTexArray >= 0 && m.MainTextureArray) {
        glActiveTexture(GL_TEXTURE0 + Shader::Program::ArrayUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, m.MainTextureArray->GlHandle());
        glActiveTexture(GL_TEXTURE0);
        arrayBound = true;
    }

    glUniform4fv(p.color, 1, glm::value_ptr(m.Color));
    glUniform4f(p.mainTexST, m.MainTextureScale.x, m.MainTextureScale.y, m.MainTextureOffset.x, m.MainTextureOffset.y);
    glUniform1f(p.smoothness, m.Smoothness);
    glUniform1f(p.metallic, m.Metallic);
    glUniform1f(p.cutoff, m.AlphaTest ? m.AlphaCutoff : -1.f);
    const glm::vec3 emission = m.EmissionEnabled ? glm::vec3(m.EmissionColor) : glm::vec3(0.f);
    glUniform3fv(p.emission, 1, glm::value_ptr(emission));
    glUniform1i(p.alphaMode, m.AlphaPremultiply ? 2 : (m.AlphaBlend ? 1 : 0));

    for (const Material::Property& prop : m.Properties()) {
        const int loc = p.Location(prop.name);
        if (loc < 0) continue;
        if (prop.kind == 0)
            glUniform1f(loc, prop.value.x);
        else
            glUniform4fv(loc, 1, glm::value_ptr(prop.value));
    }
}

void Renderer::Gpu::Execute(const Command& c, RenderStats& stats) {
    ENG_ASSERT(c.material && c.count > 0, "a planned draw has a material and something to draw");
    const bool quads = c.mesh == nullptr;
    Shader::Program* p = ProgramFor(*c.material, quads, c.mixed);
    if (!p) return;
    if (p->id != boundProgram) {
        glUseProgram(p->id);
        boundProgram = p->id;
    }
    ApplyFrame(*p);
    ApplyMaterial(*p, *c.material, c.texture);
    if (c.mixed) SetBlend(true, BlendFactor::One, BlendFactor::OneMinusSrcAlpha);
    if (quads) {
        glBindVertexArray(quadVao);
        if (c.material->Op == BlendOp::MaxCoverage) {
            DrawMaxCoverage(c, stats);
            return;
        }
        DrawQuads(c, stats);
    } else {
        auto* mesh = const_cast<Mesh*>(c.mesh);
        if (!mesh->Bind()) return;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const uintptr_t base = static_cast<uintptr_t>(c.first) * sizeof(Instance);
        for (GLuint col = 0; col < 6; ++col) {  // the matrix's four columns, the colour, the layer
            const uintptr_t offset = col < 4    ? offsetof(Instance, model) + col * sizeof(glm::vec4)
                                     : col == 4 ? offsetof(Instance, color)
                                                : offsetof(Instance, layer);
            glEnableVertexAttribArray(4 + col);
            glVertexAttribPointer(4 + col, col < 5 ? 4 : 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + offset));
            glVertexAttribDivisor(4 + col, 1);
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh->IndexCount(), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(c.count));
        stats.MeshesDrawn += static_cast<int>(c.count);
    }
    ++stats.DrawCalls;
}

void Renderer::Gpu::DrawQuads(const Command& c, RenderStats& stats) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count * 6u), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(c.first) * 6u * sizeof(uint32_t)));
    stats.QuadsDrawn += static_cast<int>(c.count);
}

// The quads as one layer (BlendOp::MaxCoverage), through the target's alpha channel: it is cleared, the quads
// leave in it the largest alpha that covers each pixel, then they are drawn again blending their colour by that
// alpha, each pixel once (the first quad there sets the alpha to 0), and the alpha is set back to 1.
void Renderer::Gpu::DrawMaxCoverage(const Command& c, RenderStats& stats) {
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (alphaBits <= 0) {  // no alpha channel to gather the coverage in: blend quad after quad
        DrawQuads(c, stats);
        ++stats.DrawCalls;
        return;
    }
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendEquation(GL_MAX);
    DrawQuads(c, stats);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ZERO);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count * 6u), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(c.first) * 6u * sizeof(uint32_t)));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    blendState = -1;
    stats.DrawCalls += 2;
}

Renderer::Renderer() : _gpu(std::make_unique<Gpu>()) {
    // Room for a crowded frame made once: the lists are kept from frame to frame, and a frame busier than any
    // before would otherwise grow them in the middle of play.
    _gpu->opaque.reserve(512);
    _gpu->blended.reserve(1024);
    _gpu->commands.reserve(256);
    _gpu->instances.reserve(512);
    _gpu->stream.reserve(4096);
}

Renderer::~Renderer() {
    Gpu& g = *_gpu;
    if (!g.ready) return;
    glDeleteVertexArrays(1, &g.quadVao);
    glDeleteVertexArrays(1, &g.overlayVao);
    const GLuint buffers[] = {g.quadVbo, g.quadIbo, g.overlayVbo, g.instanceVbo};
    glDeleteBuffers(4, buffers);
    glDeleteTextures(1, &g.white);
    if (g.overlayProgram) glDeleteProgram(g.overlayProgram);
    DiscardGlProgram(g.overlayPending);
}

void Renderer::StartUp() {
    Gpu& g = *_gpu;
    g.Init();
    // The window's target, asked about after the first frame (BindWindow), so nothing waits for it now.
    if (_windowSamples > 0) {
        _window =
            std::make_unique<RenderTarget>(std::max(1, Screen::Width()), std::max(1, Screen::Height()), _windowSamples);
        _window->CreateUnverified();
    }
    g.StartOverlayProgram();
    if (_window) g.present.Start(*_window);
    Shader::SpriteDefault()->StartProgram(true);
}

void Renderer::Render(Scene& scene) {
    // From the second frame on, one program a frame is compiled ahead of its first draw.
    if (_framesRendered++ > 0) Shader::StartNextProgram();
    if (Camera* camera = Camera::Main(scene)) {
        Render(scene, *camera);
        return;
    }
    _stats = {};
    BindWindow();
    glViewport(0, 0, Screen::Width(), Screen::Height());
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::Render(Scene& scene, Camera& camera) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    Clock::time_point collecting = started;
    Gpu& g = *_gpu;
    g.Init();
    g.AssertPlain();
    g.ResetCache();
    g.frame = ++g_frameClock;
    _stats = {};
    // Layers given to texture arrays since the last frame go up now, whether this frame shows them or not.
    TextureArray::UploadWaiting();

    // Target and clear.
    const glm::ivec2 size = camera.PixelSize();
    bool toTarget = false;
    if (camera.TargetTexture) toTarget = camera.TargetTexture->BindForDrawing();
    if (!toTarget) BindWindow();
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glClearColor(camera.BackgroundColor.r, camera.BackgroundColor.g, camera.BackgroundColor.b,
                 camera.BackgroundColor.a);
    glClear((camera.ClearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);

    // Collect.
    collecting = Clock::now();
    const double collectingOnCpu = ThreadCpuSeconds();
    _list.Begin(camera);
    // By index: a Submit that makes another renderable must not invalidate the walk.
    const auto& renderables = scene.Renderables().Items();
    for (size_t i = 0; i < renderables.size(); ++i) {
        Renderable* r = renderables[i];
        if (!r->DestroyPending() && r->IsActiveAndEnabled()) r->Submit(_list);
    }

    g.lightCount = 0;
    for (Light* l : scene.Lights().Items()) {
        if (g.lightCount >= Light::MaxDirectional) break;
        if (l->Type != LightType::Directional || l->DestroyPending() || !l->IsActiveAndEnabled()) continue;
        g.lightDir[g.lightCount] = l->Direction();
        g.lightColor[g.lightCount] = l->Color * l->Intensity;
        ++g.lightCount;
    }
    _stats.LightsUsed = g.lightCount;
    g.ambient = scene.AmbientLight();
    g.viewProj = camera.ViewProjectionMatrix();
    g.cameraPos = camera.Position();
    g.cameraForward = camera.Forward();
    g.orthographic = camera.Orthographic ? 1 : 0;

    // Plan: opaque runs of one mesh and material, then the blended entries in order.
    const auto& meshes = _list.Meshes();
    const auto& quads = _list.Quads();
    const auto& vertices = _list.Vertices();
    g.opaque.clear();
    g.blended.clear();
    g.commands.clear();
    g.instances.clear();
    g.stream.clear();
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        const auto& m = meshes[i];
        if (!m.material->InBlendedPass()) {
            g.opaque.push_back(i);
        } else {
            g.blended.push_back({m.material->RenderQueue, m.sortingOrder, m.depth,
                                 reinterpret_cast<uintptr_t>(m.material), reinterpret_cast<uintptr_t>(m.mesh),
                                 m.sequence, true, i});
        }
    }
    for (uint32_t i = 0; i < quads.size(); ++i) {
        const auto& q = quads[i];
        const Material* mat = q.material ? q.material : Material::DefaultSprite().get();
        const Texture* tex = q.texture ? q.texture : mat->MainTexture.get();
        g.blended.push_back({mat->RenderQueue, q.sortingOrder, q.depth, reinterpret_cast<uintptr_t>(mat),
                             reinterpret_cast<uintptr_t>(tex), q.sequence, false, i});
    }
    std::sort(g.opaque.begin(), g.opaque.end(), [&](uint32_t a, uint32_t b) {
        const auto& x = meshes[a];
        const auto& y = meshes[b];
        if (x.material->RenderQueue != y.material->RenderQueue)
            return x.material->RenderQueue < y.material->RenderQueue;
        if (x.material->Shader != y.material->Shader) return x.material->Shader < y.material->Shader;
        if (x.material != y.material) return x.material < y.material;
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        return x.depth < y.depth;  // near first within a run
    });
    for (uint32_t idx : g.opaque) {
        const auto& m = meshes[idx];
        if (!g.commands.empty() && g.commands.back().mesh == m.mesh && g.commands.back().material == m.material) {
            ++g.commands.back().count;
        } else {
            g.commands.push_back({m.material, nullptr, m.mesh, static_cast<uint32_t>(g.instances.size()), 1});
        }
        g.instances.push_back({m.model, m.color, static_cast<float>(m.textureLayer)});
    }
    std::sort(g.blended.begin(), g.blended.end(), [](const Gpu::BlendEntry& a, const Gpu::BlendEntry& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther first
        if (a.materialKey != b.materialKey) return a.materialKey < b.materialKey;
        if (a.textureKey != b.textureKey) return a.textureKey < b.textureKey;
        return a.sequence < b.sequence;
    });
    // Blended meshes of one mesh and material that follow one another in this order draw as one instanced call
    // (the order sorts meshes of equal queue, sorting order and depth by material and mesh): GL draws the
    // instances in order, so the blending is what separate calls would give.
    bool lastIsQuads = false, lastIsMesh = false;
    for (const Gpu::BlendEntry& e : g.blended) {
        if (e.isMesh) {
            const auto& m = meshes[e.index];
            if (lastIsMesh && g.commands.back().mesh == m.mesh && g.commands.back().material == m.material) {
                ++g.commands.back().count;
            } else {
                g.commands.push_back({m.material, nullptr, m.mesh, static_cast<uint32_t>(g.instances.size()), 1});
            }
            g.instances.push_back({m.model, m.color, static_cast<float>(m.textureLayer)});
            lastIsQuads = false;
            lastIsMesh = true;
            continue;
        }
        lastIsMesh = false;
        const auto& q = quads[e.index];
        const Material* mat = reinterpret_cast<const Material*>(e.materialKey);
        const Texture* tex = reinterpret_cast<const Texture*>(e.textureKey);
        const uint32_t firstQuad = static_cast<uint32_t>(g.stream.size() / 4);
        const float additive = mat->DstBlend == BlendFactor::One ? 1.f : 0.f;
        for (uint32_t v = q.firstVertex; v < q.firstVertex + q.vertexCount; ++v)
            g.stream.push_back({vertices[v], additive});
        Gpu::Command* last = lastIsQuads ? &g.commands.back() : nullptr;
        if (last && last->texture == tex && last->material == mat) {
            last->count += q.vertexCount / 4;
        } else if (last && last->texture == tex && MixTogether(*last->material, *mat)) {
            last->count += q.vertexCount / 4;
            last->mixed = true;
        } else {
            g.commands.push_back({mat, tex, nullptr, firstQuad, q.vertexCount / 4});
        }
        lastIsQuads = true;
    }

    const Clock::time_point prepared = Clock::now();
    _stats.PrepareCpuSeconds = ThreadCpuSeconds() - collectingOnCpu;

    // Upload the frame's instances and quads, then draw.
    Gpu::Upload(GL_ARRAY_BUFFER, g.instanceVbo, g.instanceBytes, g.instances.data(),
                g.instances.size() * sizeof(Gpu::Instance));
    Gpu::Upload(GL_ARRAY_BUFFER, g.quadVbo, g.quadVboBytes, g.stream.data(), g.stream.size() * sizeof(StreamVertex));
    g.EnsureIndexCapacity(static_cast<uint32_t>(g.stream.size() / 4));
    for (const Gpu::Command& c : g.commands) g.Execute(c, _stats);

    g.LeavePlain();
    if (toTarget) BindWindow();
    _stats.PrepareSeconds = std::chrono::duration<double>(prepared - collecting).count();
    _stats.TotalSeconds = std::chrono::duration<double>(Clock::now() - started).count();
}

void Renderer::SetWindowSamples(int samples) {
    samples = std::max(0, samples);
    if (samples == _windowSamples) return;
    _windowSamples = samples;
    _window.reset();
}

int Renderer::WindowSamples() const {
    return _window ? _window->Samples() : _windowSamples;
}

void Renderer::BindWindow() {
    if (_windowSamples > 0) {
        const int w = std::max(1, Screen::Width()), h = std::max(1, Screen::Height());
        if (!_window || _window->Width() != w || _window->Height() != h)
            _window = std::make_unique<RenderTarget>(w, h, _windowSamples);
        // One made unasked by StartUp is asked about a while after the first frame: asked sooner, the question
        // waits for the driver to finish the first frames (in a browser over SwiftShader, 0.2 s for the first).
        // A refused one has shown nothing until then, and falls back below.
        const bool asked = _framesRendered < VerifyWindowAfterFrames || _window->Verify();
        if (asked && _window->BindForDrawing() && _window->Samples() > 0) return;
        // GL refused the target (or has no samples to give): draw straight into the window from now on.
        Log::Warning(App::Tagged("no multisampled target for the window; drawing without anti-aliasing"));
        _windowSamples = 0;
        _window.reset();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::PresentToWindow() {
    if (!_window) return;
    Gpu& g = *_gpu;
    g.Init();
    if (!g.present.Draw(*_window)) return;
    ++_stats.DrawCalls;
    g.LeavePlain();
}

int Renderer::DrawOverlay(std::span<const OverlayVertex> vertices, std::span<const OverlayCommand> commands,
                          const glm::mat4& toClip, glm::ivec2 viewport) {
    const auto quadCount = static_cast<uint32_t>(vertices.size() / 4);
    if (quadCount == 0 || commands.empty()) return 0;
    Gpu& g = *_gpu;
    g.Init();
    g.AssertPlain();
    if (!g.EnsureOverlayProgram()) return 0;
    g.ResetCache();
    g.EnsureIndexCapacity(quadCount);
    Gpu::Upload(GL_ARRAY_BUFFER, g.overlayVbo, g.overlayVboBytes, vertices.data(),
                static_cast<size_t>(quadCount) * 4u * sizeof(OverlayVertex));
    glViewport(0, 0, viewport.x, viewport.y);
    glUseProgram(g.overlayProgram);
    glUniformMatrix4fv(g.overlayToClip, 1, GL_FALSE, glm::value_ptr(toClip));
    glUniform1i(g.overlayAtlas, 0);
    glDisable(GL_DEPTH_TEST);
    g.SetCull(CullMode::Off);
    g.SetDepthWrite(false);
    g.SetBlend(true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.overlayVao);
    int calls = 0;
    for (const OverlayCommand& c : commands) {
        ENG_ASSERT(c.FirstQuad + c.QuadCount <= quadCount, "an overlay command lies inside its vertices");
        const uint32_t count = std::min(c.QuadCount, quadCount - std::min(c.FirstQuad, quadCount));
        if (count == 0) continue;
        glBindTexture(GL_TEXTURE_2D, c.Atlas ? c.Atlas : g.white);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6u), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(c.FirstQuad) * 6u * sizeof(uint32_t)));
        ++calls;
        _stats.QuadsDrawn += static_cast<int>(count);
    }
    _stats.DrawCalls += calls;
    g.LeavePlain();
    return calls;
}

}  // namespace eng
