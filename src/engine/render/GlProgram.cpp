#include "engine/render/GlProgram.h"

#include <GLES3/gl3.h>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

GLuint StartStage(GLenum type, std::string_view source) {
    const GLuint stage = glCreateShader(type);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(stage, 1, &text, &length);
    glCompileShader(stage);
    return stage;
}

// The driver's log of a stage that did not compile ("" when it compiled).
std::string StageFailure(GLuint stage) {
    GLint ok = 0;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char buffer[2048] = {};
    glGetShaderInfoLog(stage, sizeof buffer, nullptr, buffer);
    // A stage that failed with nothing to say still failed.
    return buffer[0] ? std::string(buffer) : std::string("(no log)");
}

}  // namespace

PendingGlProgram StartGlProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    PendingGlProgram p;
    p.name = std::string(name);
    p.vertex = StartStage(GL_VERTEX_SHADER, vertexSource);
    p.fragment = StartStage(GL_FRAGMENT_SHADER, fragmentSource);
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    // Linking stages that did not compile fails; FinishGlProgram then asks the stages why.
    glLinkProgram(p.program);
    // Sent on at once: a driver in another process sees queued commands only when they are flushed, and would
    // otherwise start compiling only when the first question about them is asked.
    glFlush();
    return p;
}

unsigned FinishGlProgram(PendingGlProgram& pending) {
    if (!pending.Started()) return 0;
    GLuint program = pending.program;
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = StageFailure(pending.vertex);
        if (log.empty()) log = StageFailure(pending.fragment);
        if (log.empty()) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
            log = buffer;
        }
        glDeleteProgram(program);
        program = 0;
        Log::Error(App::Tagged("shader ") + pending.name + " does not compile: " + log);
    }
    // Attached stages are deleted with their program; the program keeps what it linked.
    glDeleteShader(pending.vertex);
    glDeleteShader(pending.fragment);
    pending = PendingGlProgram{};
    return program;
}

void DiscardGlProgram(PendingGlProgram& pending) {
    if (!pending.Started()) return;
    glDeleteProgram(pending.program);
    glDeleteShader(pending.vertex);
    glDeleteShader(pending.fragment);
    pending = PendingGlProgram{};
}

unsigned LinkGlProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    PendingGlProgram pending = StartGlProgram(name, vertexSource, fragmentSource);
    return FinishGlProgram(pending);
}

}  // namespace eng
