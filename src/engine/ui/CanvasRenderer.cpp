#include "engine/ui/CanvasRenderer.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Font.h"

namespace eng {

namespace {

const char* const VertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform mat4 uToClip;
out highp vec2 vUv;
out lowp vec4 vColor;
flat out highp vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uToClip * vec4(aPosition, 1.0);
}
)";

// Glyphs: the atlas holds distance to the outline, 0.5 on it; one screen pixel of smoothing at any scale. An
// outline ring reaches out to a lower distance value in a colour of its own.
// Rectangles: the distance to a rounded box, computed here, gives antialiased edges and corners.
const char* const FragmentShader = R"(#version 300 es
precision highp float;
in highp vec2 vUv;
in lowp vec4 vColor;
flat in highp vec4 vParams;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage;
    if (vParams.x > 0.5) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d), 1e-4);
        coverage = clamp((d - 0.5) / w + 0.5, 0.0, 1.0);
        if (vParams.y < 0.5) {
            // An outline: its colour from the outline's outer edge in to the glyph's, the glyph's colour inside.
            float p = vParams.z;
            vec3 outline = vec3(floor(p / 65536.0), mod(floor(p / 256.0), 256.0), mod(p, 256.0)) / 255.0;
            float outer = clamp((d - vParams.y) / w + 0.5, 0.0, 1.0);
            vec4 c = mix(vec4(outline, vParams.w), vColor, coverage);
            fragColor = vec4(c.rgb, c.a * outer);
            return;
        }
    } else {
        vec2 q = abs(vUv) - vParams.yz + vParams.w;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vParams.w;
        float w = max(fwidth(d), 1e-4);
        coverage = clamp(0.5 - d / w, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

struct GlObjects {
    GLuint program = 0;
    GLint toClip = -1;
    GLint atlas = -1;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint white = 0;         // bound when a command has no atlas
    uint32_t indexQuads = 0;  // quads the index buffer covers
    size_t vboBytes = 0;
    bool failed = false;
};

GlObjects& Gl() {
    static GlObjects gl;
    return gl;
}

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string("UI shader did not compile: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

UiBatch& SharedBatch() {
    static UiBatch batch;
    return batch;
}

std::vector<Canvas*>& CanvasScratch() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

struct DrawVisitor {
    UiBatch& batch;
    bool Visit(const UiNodeState& s, Graphic* const* graphics, int count) {
        if (s.Alpha <= 0.f) return false;  // the whole subtree is invisible
        const glm::vec4 tint(s.Tint.r, s.Tint.g, s.Tint.b, s.Tint.a * s.Alpha);
        for (int i = 0; i < count; ++i) graphics[i]->Emit(batch, s.Matrix, s.Rect, tint);
        return true;
    }
};

}  // namespace

void CanvasRenderer::BuildCanvas(Canvas& canvas, UiBatch& batch) {
    DrawVisitor visitor{batch};
    CanvasWalker::Walk(canvas, visitor);
}

void CanvasRenderer::BuildScreenCanvases(const Scene& scene, UiBatch& batch) {
    batch.Clear();
    auto& canvases = CanvasScratch();
    Canvas::InDrawingOrder(&scene, CanvasRenderMode::ScreenSpace, canvases);
    for (Canvas* canvas : canvases) BuildCanvas(*canvas, batch);
}

void CanvasRenderer::DrawScreenCanvases(const Scene& scene) {
    UiBatch& batch = SharedBatch();
    BuildScreenCanvases(scene, batch);
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    if (batch.QuadCount() == 0 || w <= 0.f || h <= 0.f) return;
    glViewport(0, 0, Screen::Width(), Screen::Height());
    // Drawable pixels, origin bottom-left; depth is not used, the wide range only keeps any z from clipping.
    DrawBatch(batch, glm::ortho(0.f, w, 0.f, h, -100000.f, 100000.f));
}

void CanvasRenderer::DrawWorldCanvas(Canvas& canvas, const glm::mat4& viewProjection) {
    UiBatch& batch = SharedBatch();
    batch.Clear();
    BuildCanvas(canvas, batch);
    DrawBatch(batch, viewProjection);
}

bool CanvasRenderer::EnsureGl() {
    GlObjects& gl = Gl();
    if (gl.program) return true;
    if (gl.failed) return false;
    const GLuint vs = Compile(GL_VERTEX_SHADER, VertexShader);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShader);
    if (!vs || !fs) {
        gl.failed = true;
        return false;
    }
    gl.program = glCreateProgram();
    glAttachShader(gl.program, vs);
    glAttachShader(gl.program, fs);
    glLinkProgram(gl.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(gl.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(gl.program, sizeof log, nullptr, log);
        Log::Error(std::string("UI shader did not link: ") + log);
        glDeleteProgram(gl.program);
        gl.program = 0;
        gl.failed = true;
        return false;
    }
    gl.toClip = glGetUniformLocation(gl.program, "uToClip");
    gl.atlas = glGetUniformLocation(gl.program, "uAtlas");

    glGenVertexArrays(1, &gl.vao);
    glGenBuffers(1, &gl.vbo);
    glGenBuffers(1, &gl.ibo);
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, Uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, Color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, Params)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &gl.white);
    glBindTexture(GL_TEXTURE_2D, gl.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void CanvasRenderer::DrawBatch(const UiBatch& batch, const glm::mat4& toClip) {
    _lastDrawCalls = 0;
    if (batch.QuadCount() == 0 || !EnsureGl()) return;
    GlObjects& gl = Gl();

    // Atlases first: binding a texture to upload must not disturb the vertex array below.
    for (const UiDrawCommand& command : batch.Commands())
        if (command.AtlasFont) command.AtlasFont->Texture();

    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    const size_t bytes = batch.Vertices().size() * sizeof(UiVertex);
    if (bytes > gl.vboBytes) {
        gl.vboBytes = bytes + bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl.vboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.Vertices().data());
    if (batch.QuadCount() > gl.indexQuads) {
        uint32_t quads = 256;
        while (quads < batch.QuadCount()) quads *= 2;
        std::vector<uint32_t> indices(static_cast<size_t>(quads) * 6);
        for (uint32_t q = 0; q < quads; ++q) {
            const uint32_t v = q * 4;
            uint32_t* i = &indices[static_cast<size_t>(q) * 6];
            i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v, i[4] = v + 2, i[5] = v + 3;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        gl.indexQuads = quads;
    }

    glUseProgram(gl.program);
    glUniformMatrix4fv(gl.toClip, 1, GL_FALSE, glm::value_ptr(toClip));
    glUniform1i(gl.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiDrawCommand& command : batch.Commands()) {
        if (command.QuadCount == 0) continue;
        glBindTexture(GL_TEXTURE_2D, command.AtlasFont ? command.AtlasFont->Texture() : gl.white);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.QuadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(command.FirstQuad) * 6 * sizeof(uint32_t)));
        ++_lastDrawCalls;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void CanvasRenderer::ReleaseGl() {
    GlObjects& gl = Gl();
    if (gl.program) glDeleteProgram(gl.program);
    if (gl.vao) glDeleteVertexArrays(1, &gl.vao);
    if (gl.vbo) glDeleteBuffers(1, &gl.vbo);
    if (gl.ibo) glDeleteBuffers(1, &gl.ibo);
    if (gl.white) glDeleteTextures(1, &gl.white);
    gl = GlObjects{};
}

}  // namespace eng
