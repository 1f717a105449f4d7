// The floor the game's start-up is measured against: what any game of this kind must do before
// it can show a frame. It opens an SDL2 window with a GLES2 context exactly as the game's window
// does, builds the renderer's two programs (the sprite program and the plain lit one) through the
// renderer's own program build (gl_program.cpp, compiled into the floor without the rest of the
// renderer), draws one triangle with each in the state the renderer draws them with, presents
// that frame and shuts down. A software rasteriser builds one pixel pipeline per program and
// state, so the floor pays for those too, warm or cold shader cache.
//   startup_floor            (tools/bench_startup.sh runs it paired with the game)
#include <SDL.h>

#include <cstdio>

#include "app/render/gl.h"
#include "app/render/gl_program.h"

namespace {

using lp::render::kPosition;
using lp::render::kSecond;
using lp::render::kThird;

// One triangle in the middle of the screen, through the identity matrix.
constexpr GLfloat kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr GLfloat kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Opaque, depth-writing, back faces culled: the lit meshes' state.
void DrawLitTriangle(GLuint program) {
  // Front faces turn out clockwise on the screen, as in the game.
  static const GLfloat kPositions[9] = {-0.5f, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  static const GLfloat kNormals[9] = {0, 0, -1, 0, 0, -1, 0, 0, -1};
  static const GLfloat kUvs[6] = {0, 0, 0.5f, 1, 1, 0};
  glUseProgram(program);
  glUniformMatrix4fv(glGetUniformLocation(program, "uMvp"), 1, GL_FALSE, kIdentity4);
  glUniformMatrix3fv(glGetUniformLocation(program, "uNormalMatrix"), 1, GL_FALSE, kIdentity3);
  glUniform4f(glGetUniformLocation(program, "uBaseColor"), 0.9f, 0.2f, 0.25f, 1);
  glUniform3f(glGetUniformLocation(program, "uLightDirection"), 0, 0, 1);
  glUniform3f(glGetUniformLocation(program, "uLightColor"), 1, 1, 1);
  glUniform3f(glGetUniformLocation(program, "uAmbient"), 0.45f, 0.45f, 0.5f);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  for (GLuint a : {kPosition, kSecond, kThird}) glEnableVertexAttribArray(a);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 0, kPositions);
  glVertexAttribPointer(kSecond, 3, GL_FLOAT, GL_FALSE, 0, kNormals);
  glVertexAttribPointer(kThird, 2, GL_FLOAT, GL_FALSE, 0, kUvs);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Blended, depth-tested without writing, no culling, a mipmapped white texture: the sprites'
// state, which the sky, the blob shadows, the text and the UI share.
void DrawSpriteTriangle(GLuint program, GLuint texture) {
  static const GLfloat kPositions[9] = {-0.8f, -0.8f, 0, 0.8f, -0.8f, 0, 0, 0.8f, 0};
  static const GLfloat kUvs[6] = {0, 0, 1, 0, 0.5f, 1};
  static const GLubyte kColors[12] = {255, 255, 255, 200, 255, 255, 255, 200, 255, 255, 255, 200};
  glUseProgram(program);
  glUniformMatrix4fv(glGetUniformLocation(program, "uMatrix"), 1, GL_FALSE, kIdentity4);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 0, kPositions);
  glVertexAttribPointer(kSecond, 2, GL_FLOAT, GL_FALSE, 0, kUvs);
  glVertexAttribPointer(kThird, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, kColors);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

// A 4x4 white sprite with its mip levels, sampled as the renderer samples every sprite.
GLuint WhiteSprite() {
  static const GLubyte kWhite[4 * 4 * 4] = {
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (GLint level = 0, size = 4; size >= 1; ++level, size /= 2)
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "startup_floor: SDL video cannot start: %s\n", SDL_GetError());
    return 1;
  }
  // The game window's settings.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow("lipchain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "startup_floor: no GLES2 window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(1);
  const GLuint sprite = lp::render::BuildSpriteProgram();
  const GLuint lit = lp::render::BuildLitProgram(lp::render::kLitPlain);
  int status = sprite != 0 && lit != 0 ? 0 : 1;
  if (status == 0) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.19f, 0.3f, 0.47f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint texture = WhiteSprite();
    DrawLitTriangle(lit);
    DrawSpriteTriangle(sprite, texture);
    SDL_GL_SwapWindow(window);
    glFinish();
    glDeleteTextures(1, &texture);
  }
  if (lit != 0) glDeleteProgram(lit);
  if (sprite != 0) glDeleteProgram(sprite);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
