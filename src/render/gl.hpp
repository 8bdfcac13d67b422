// OpenGL ES 3.0 access for the renderer: the GL header and small helpers to build shader programs and
// buffers. Every shader is "#version 300 es" so the same code serves the browser build.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

namespace fr::gl {

// Compiles and links a program; 0 with the compiler's message in `error` when it fails. Attribute
// locations are fixed in the shaders (layout(location = N)).
GLuint build_program(const char* vertex_source, const char* fragment_source, std::string& error);

// Enables vertex attribute `index` of the bound vertex array and points it at `count` floats, `offset`
// bytes into each `stride`-byte record of the bound array buffer.
void float_attribute(GLuint index, GLint count, GLsizei stride, std::size_t offset);

// The first GL error since the last call, as text ("" when none); clears the error flags.
std::string take_error();

}  // namespace fr::gl
