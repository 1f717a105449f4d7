// Compiling and linking GLSL ES 1.00 programs, with failures logged instead of thrown.
#pragma once

#include <initializer_list>
#include <utility>

#include "app/render/gl.h"

namespace lp::render {

// Builds a program with the given attribute locations; 0 (and log lines) on failure.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::initializer_list<std::pair<GLuint, const char*>> attributes);

}  // namespace lp::render
