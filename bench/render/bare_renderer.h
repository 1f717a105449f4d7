// The floor a renderer is measured against: the same meshes and sprite triangles, uploaded once,
// drawn with the renderer's own plain-colour and sprite shaders and no per-frame work beyond the
// draw calls. Alternated
// frame by frame with the real renderer, the ratio of the two shows the renderer's own cost
// without the driver's noise.
#pragma once

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/draw_list.h"
#include "app/render/gl.h"
#include "app/render/gl_program.h"
#include "app/render/sprite_batch.h"
#include "platform/mesh.h"

namespace lp::render::bench {

// Draws a frame from geometry already on the GPU. Init builds the two programs and sets the
// uniforms that stay constant, Prepare copies the frame's meshes and sprite vertices into static
// buffers, and Draw replays them, working out just a matrix per mesh. They must run in that order
// with one GL context current, and that context must still be current on destruction, when the GL
// objects are deleted. Prepare and Draw share a map keyed by mesh address, so Draw skips a mesh
// that Prepare has not seen.
class BareRenderer {
 public:
  BareRenderer() = default;
  // A copy would hold the same GL names, and both destructors would delete them.
  BareRenderer(const BareRenderer&) = delete;
  BareRenderer& operator=(const BareRenderer&) = delete;
  ~BareRenderer() { Release(); }

  bool Init() {
    lit_ = BuildLitProgram(kLitPlain);
    sprite_ = BuildSpriteProgram();
    // If just one program was built, its name stays in the member and the destructor deletes it.
    if (lit_ == 0 || sprite_ == 0) return false;
    // glUniform calls act on the program in use, so each program is bound before its values are
    // set. The values stay with the program, which spares Draw from sending them again.
    glUseProgram(lit_);
    mvp_ = glGetUniformLocation(lit_, "uMvp");
    // With the identity here, normals are lit as stored, whatever the rotation in a draw's model
    // matrix.
    glUniformMatrix3fv(glGetUniformLocation(lit_, "uNormalMatrix"), 1, GL_FALSE,
                       glm::value_ptr(glm::mat3(1)));
    glUniform4f(glGetUniformLocation(lit_, "uBaseColor"), 0.6f, 0.6f, 0.6f, 1);
    glUniform3f(glGetUniformLocation(lit_, "uLightDirection"), 0, -1, 0);
    glUniform3f(glGetUniformLocation(lit_, "uLightColor"), 1, 1, 1);
    glUniform3f(glGetUniformLocation(lit_, "uAmbient"), 0.4f, 0.4f, 0.4f);
    glUseProgram(sprite_);
    spriteMatrix_ = glGetUniformLocation(sprite_, "uMatrix");
    glUniform1i(glGetUniformLocation(sprite_, "uTexture"), 0);
    glGenBuffers(1, &sprites_);
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
  }

  // Uploads every mesh of the frame and the renderer's sprite vertices for it, once.
  void Prepare(const FrameDraw& frame, const std::vector<SpriteVertex>& sprites) {
    for (const MeshDraw& draw : frame.meshes) {
      // A mesh shared by several draws is uploaded once. A later Prepare also keeps the first
      // upload, even if the mesh data has changed since.
      if (draw.mesh == nullptr || meshes_.count(draw.mesh) != 0) continue;
      Mesh& mesh = meshes_[draw.mesh];
      glGenBuffers(1, &mesh.vertices);
      glGenBuffers(1, &mesh.indices);
      std::vector<float> vertices;
      const MeshData& data = *draw.mesh;
      for (size_t i = 0; i < data.positions.size(); ++i) {
        // Vertices beyond the end of the normals get one pointing straight up.
        const glm::vec3 n = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 1, 0);
        // Eight floats a vertex: position, normal and a zero texture coordinate. This order must
        // match the stride and offsets in Draw.
        vertices.insert(vertices.end(), {data.positions[i].x, data.positions[i].y,
                                         data.positions[i].z, n.x, n.y, n.z, 0, 0});
      }
      glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                   vertices.data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(draw.mesh->indices.size() * sizeof(uint32_t)),
                   draw.mesh->indices.data(), GL_STATIC_DRAW);
      // Counts indices, not triangles: 12 triangles give 36.
      mesh.count = static_cast<GLsizei>(draw.mesh->indices.size());
    }
    glBindBuffer(GL_ARRAY_BUFFER, sprites_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteVertex)),
                 sprites.data(), GL_STATIC_DRAW);
    spriteCount_ = static_cast<GLsizei>(sprites.size());
  }

  void Draw(const FrameDraw& frame, int width, int height) {
    glViewport(0, 0, width, height);
    const lp::Color& clear = frame.camera.clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    // glClear obeys the depth mask, so if depth writes were left off, the old depth values would
    // survive the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(lit_);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Clockwise triangles face front, the reverse of GL's default. The state is set again each
    // frame because another renderer may draw in the same context in between.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    const CameraDesc& camera = frame.camera;
    // The inverse of the camera's placement: a unit rotation's transpose undoes it. An unrotated
    // camera at z = -10 puts the world origin at z = 10, in front of it in this left-handed view.
    const glm::mat4 view = glm::transpose(glm::mat4_cast(camera.rotation)) *
                           glm::translate(glm::mat4(1), -camera.position);
    const glm::mat4 viewProjection =
        glm::perspectiveLH_NO(glm::radians(camera.fovYDegrees),
                              static_cast<float>(width) / static_cast<float>(height),
                              camera.nearPlane, camera.farPlane) *
        view;
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    for (const MeshDraw& draw : frame.meshes) {
      auto it = meshes_.find(draw.mesh);
      if (it == meshes_.end()) continue;
      const glm::mat4 mvp = viewProjection * draw.model;
      glUniformMatrix4fv(mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
      constexpr GLsizei kStride = 8 * sizeof(float);
      // glVertexAttribPointer records the buffer bound at the time of the call, so the bind comes
      // first and the pointers are set again for each mesh.
      glBindBuffer(GL_ARRAY_BUFFER, it->second.vertices);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                            reinterpret_cast<const void*>(3 * sizeof(float)));
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                            reinterpret_cast<const void*>(6 * sizeof(float)));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, it->second.indices);
      glDrawElements(GL_TRIANGLES, it->second.count, GL_UNSIGNED_INT, nullptr);
    }
    if (spriteCount_ == 0) return;
    // Every sprite in screen space: the same triangle count, one call.
    glDisable(GL_DEPTH_TEST);
    // Without culling, sprite triangles show whichever way they wind.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 screen =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    glUseProgram(sprite_);
    glUniformMatrix4fv(spriteMatrix_, 1, GL_FALSE, glm::value_ptr(screen));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white_);
    constexpr GLsizei kStride = sizeof(SpriteVertex);
    glBindBuffer(GL_ARRAY_BUFFER, sprites_);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, u)));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, r)));
    glDrawArrays(GL_TRIANGLES, 0, spriteCount_);
  }

 private:
  struct Mesh {
    GLuint vertices = 0, indices = 0;
    GLsizei count = 0;
  };
  void Release() {
    for (auto& [data, mesh] : meshes_) {
      glDeleteBuffers(1, &mesh.vertices);
      glDeleteBuffers(1, &mesh.indices);
    }
    meshes_.clear();
    if (sprites_ != 0) glDeleteBuffers(1, &sprites_);
    if (white_ != 0) glDeleteTextures(1, &white_);
    if (lit_ != 0) glDeleteProgram(lit_);
    if (sprite_ != 0) glDeleteProgram(sprite_);
    sprites_ = white_ = lit_ = sprite_ = 0;
  }

  GLuint lit_ = 0, sprite_ = 0, white_ = 0;
  // GL ignores a uniform set at location -1.
  GLint mvp_ = -1, spriteMatrix_ = -1;
  GLuint sprites_ = 0;
  GLsizei spriteCount_ = 0;
  // The keys are not owned. A mesh freed after Prepare, with another allocated at its address,
  // would be drawn with the old buffers.
  std::unordered_map<const MeshData*, Mesh> meshes_;
};

}  // namespace lp::render::bench
