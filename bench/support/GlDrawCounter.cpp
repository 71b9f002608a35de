/*
 * Puts counting versions of five GLES draw functions in front of the driver's. Each wrapper adds
 * one to a shared total and passes its arguments on unchanged to the next definition of the same
 * name, so drawing goes on as before. A benchmark reads the total before and after a stretch of
 * work and takes the difference.
 */
#include "support/GlDrawCounter.h"

#include <GLES3/gl3.h>
#include <dlfcn.h>

namespace {
uint64_t g_draws = 0;

template <typename Fn>
Fn Next(const char* name) {
    // RTLD_NEXT searches the libraries loaded after this one; an ordinary lookup could find the
    // wrapper itself and recurse.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
}  // namespace

namespace benchsupport {
uint64_t GlDrawCalls() {
    return g_draws;
}
}  // namespace benchsupport

extern "C" {
GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static auto next = Next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    // One per call, whatever its size: an instanced draw of 100 copies also adds 1.
    ++g_draws;
    next(mode, first, count);
}
GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static auto next = Next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    ++g_draws;
    next(mode, count, type, indices);
}
GL_APICALL void GL_APIENTRY glDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
    static auto next = Next<void (*)(GLenum, GLint, GLsizei, GLsizei)>("glDrawArraysInstanced");
    ++g_draws;
    next(mode, first, count, instances);
}
GL_APICALL void GL_APIENTRY glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                                    GLsizei instances) {
    static auto next = Next<void (*)(GLenum, GLsizei, GLenum, const void*, GLsizei)>("glDrawElementsInstanced");
    ++g_draws;
    next(mode, count, type, indices, instances);
}
GL_APICALL void GL_APIENTRY glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                                const void* indices) {
    static auto next = Next<void (*)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*)>("glDrawRangeElements");
    ++g_draws;
    next(mode, start, end, count, type, indices);
}
}
