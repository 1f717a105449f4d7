// Compiling and linking GLSL ES 1.00 programs, with failures logged instead of thrown, and the
// renderer's own programs built from its shader sources (the start-up floor builds the same).
#pragma once

#include <initializer_list>
#include <utility>

#include "app/render/gl.h"

namespace lp::render {

// Builds a program with the given attribute locations; 0 (and log lines) on failure.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::initializer_list<std::pair<GLuint, const char*>> attributes);

// The attribute locations every renderer program binds: position, then normal or uv, then uv or
// colour.
enum Attribute : GLuint { kPosition = 0, kSecond = 1, kThird = 2 };

// The lit programs: with the diffuse texture, and the plain-colour build (kerbs by uniform).
enum LitKind { kLitTextured = 0, kLitPlain = 1 };

// The sprite program (sky, blob shadows, text, UI); 0 on failure.
GLuint BuildSpriteProgram();
// A lit program of the given kind; 0 on failure.
GLuint BuildLitProgram(LitKind kind);

}  // namespace lp::render
