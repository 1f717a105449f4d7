// Blob shadows lit on the CPU. Rim and fade are per vertex in the lit shader too; the light is
// per pixel there, which on a flat disc comes to the same.
#include "app/render/decals.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <string>

#include "app/render/mesh_cache.h"
#include "platform/log.h"
#include "platform/mesh.h"

namespace lp::render {

void DecalBatch::Init() { glGenBuffers(1, &indexBuffer_); }

// Zeroing the name makes a second Release do nothing, and Init can then create a fresh buffer.
void DecalBatch::Release() {
  if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
  indexBuffer_ = 0;
}

void DecalBatch::Gather(const std::vector<const MeshDraw*>& draws, const FrameLight& light,
                        TextureCache& textures) {
  vertices_.clear();
  indices_.clear();
  const FrameLight& l = light;
  for (const MeshDraw* draw : draws) {
    const lp::MeshData& mesh = *draw->mesh;
    if (const char* fault = MeshFault(mesh)) {
      // insert reports true only for a revision not yet in the set, so a broken mesh logs one
      // error rather than one per frame.
      if (faulty_.insert(mesh.revision).second)
        Debug::LogError(std::string("renderer: blob shadow not drawn: ") + fault);
      continue;
    }
    const Look look = ResolveLook(draw->material, textures);
    // The inverse transpose keeps normals perpendicular to the surface when the model matrix
    // scales its axes unequally.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(draw->model));
    const glm::vec3 albedo = Rgb(look.base);
    const glm::vec3 dark = look.useShadow ? Rgb(look.shadow) : albedo * l.ambient;
    const glm::vec3 lighted = albedo * l.color;
    corners_.clear();
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      // A vertex without a normal counts as facing up; a missing uv becomes (0, 0), which gives
      // radius 1.41 and so the full fade.
      const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
      const glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0);
      const glm::vec3 normal = glm::normalize(normalMatrix * n);
      const float lambert = std::max(glm::dot(normal, -l.direction), 0.0f);
      const float facing = 1 - std::max(glm::dot(normal, -l.viewForward), 0.0f);
      const float radius = glm::length(uv - glm::vec2(0.5f)) * 2;
      // The fade runs smoothly from radius 0.2 to 1: at radius 0.6, t is 0.5, the smooth step is
      // 0.5 and alpha loses half of look.blob.
      const float t = std::clamp((radius - 0.2f) / 0.8f, 0.0f, 1.0f);
      const float fade = 1 - look.blob * (t * t * (3 - 2 * t));
      const glm::vec3 color =
          glm::mix(dark, lighted, lambert) + look.rim * facing * facing * facing;
      const glm::vec3 p = glm::vec3(draw->model * glm::vec4(mesh.positions[i], 1));
      corners_.push_back(
          MakeVertex(p, {0.5f, 0.5f}, {color.x, color.y, color.z, look.base.a * fade}));
    }
    // The size test comes before both inserts, so vertices and indices stay in step; exactly 65536
    // vertices still fit, the last index being 65535.
    const size_t first = vertices_.size();
    if (first + corners_.size() > 65536) break;  // 16-bit indices; no frame has that many
    vertices_.insert(vertices_.end(), corners_.begin(), corners_.end());
    for (const uint32_t index : mesh.indices)
      indices_.push_back(static_cast<uint16_t>(first + index));
  }
}

void DecalBatch::Draw() {
  if (indices_.empty()) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)),
               indices_.data(), GL_STREAM_DRAW);
  // With an element buffer bound, the null pointer means offset 0 in that buffer.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace lp::render
