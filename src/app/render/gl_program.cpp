// Shader compilation with the driver's info log passed on to the game log.
#include "app/render/gl_program.h"

#include <string>
#include <vector>

#include "app/render/shaders.h"
#include "platform/log.h"

namespace lp::render {
namespace {

// Turns pairs of GLSL sources into linked programs and reports a failure as 0 plus a log entry.
// BuildProgram sends both stages through Compile, fixes the attribute locations, links, and hands
// the caller a program to delete; the sprite and lit builders only choose sources and attribute
// names for it. InfoLog serves failed compiles and failed links alike. A GL context must be
// current throughout.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The length counts the terminating zero, so 1 is an empty log just as 0 is.
  if (length <= 1) return "(no driver message)";
  std::vector<char> text(static_cast<size_t>(length));
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

GLuint Compile(const char* name, GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    const char* kind = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
    Debug::LogError(std::string("renderer: ") + kind + " shader '" + name +
                    "' does not compile: " + InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::initializer_list<std::pair<GLuint, const char*>> attributes) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  // Tested only after both stages were compiled, so one attempt logs the errors of both. A stage
  // that did compile is deleted here.
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Bound locations take effect at link time, so this has to come before glLinkProgram.
  for (const auto& [location, attribute] : attributes) {
    glBindAttribLocation(program, location, attribute);
  }
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program, so this
  // suits both outcomes of the link.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    Debug::LogError(std::string("renderer: shader '") + name +
                    "' does not link: " + InfoLog(program, true));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

GLuint BuildSpriteProgram() {
  return BuildProgram("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment,
                      {{kPosition, "aPosition"}, {kSecond, "aUv"}, {kThird, "aColor"}});
}

GLuint BuildLitProgram(LitKind kind) {
  const bool plain = kind == kLitPlain;
  // Holds the text in a local so that the c_str() pointer stays good until BuildProgram returns.
  const std::string fragment =
      plain ? shaders::LitPlainFragment() : std::string(shaders::kLitFragment);
  return BuildProgram(plain ? "lit untextured" : "lit", shaders::kLitVertex, fragment.c_str(),
                      {{kPosition, "aPosition"}, {kSecond, "aNormal"}, {kThird, "aUv"}});
}

}  // namespace lp::render
