#include "engine/render/GlProgram.h"

#include <GLES3/gl3.h>

#include <string>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

// A compiled stage, or 0 with the driver's log in `log`.
GLuint CompileStage(GLenum type, std::string_view source, std::string& log) {
    const GLuint stage = glCreateShader(type);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(stage, 1, &text, &length);
    glCompileShader(stage);
    GLint ok = 0;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
    if (ok) return stage;
    char buffer[2048] = {};
    glGetShaderInfoLog(stage, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteShader(stage);
    return 0;
}

}  // namespace

unsigned LinkGlProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    std::string log;
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    const GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
            log = buffer;
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) Log::Error(App::Tagged("shader ") + std::string(name) + " does not compile: " + log);
    return program;
}

}  // namespace eng
