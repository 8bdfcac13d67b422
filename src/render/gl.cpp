/*
 * Wraps the GL calls that turn two shader sources into a linked program, drain the error flags and
 * describe a float attribute. Compiling and linking fail in the same way: the driver's log goes
 * into the caller's string, the objects made so far are given up and 0 comes back, so the caller
 * has nothing to free. On success the caller owns the program and the error string is left as it
 * was. All of it needs a current GL context.
 */
#include "render/gl.hpp"

#include <vector>

namespace fr::gl {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminating null. With no log it is 0, and the single
        // zeroed byte still reads as an empty string.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint build_program(const char* vertex_source, const char* fragment_source, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program,
    // so neither path below has to.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::string take_error() {
    std::string first;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (first.empty())
            first = "GL error 0x" + [](unsigned v) {
                static const char* digits = "0123456789abcdef";
                std::string s;
                // Four hex digits, highest first: 0x0502 is read at shifts 12, 8, 4 and 0 and
                // gives "0502".
                for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xf];
                return s;
            }(e);
    }
    return first;
}

void float_attribute(GLuint index, GLint count, GLsizei stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    // While an array buffer is bound, GL takes this pointer argument as a byte offset into it.
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace fr::gl
