// Mesh upload: interleaved position/normal/uv, 16-bit indices whenever they fit.
#include "app/render/mesh_cache.h"

#include <algorithm>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/mesh.h"

namespace lp::render {
namespace {

// Keeps one set of GPU buffers per mesh address and refills it when the mesh appears to have
// changed. Use is the entry point for a draw: it finds or adds the entry, compares what was
// recorded at the last upload with the mesh, calls Upload on a difference, and stamps the frame
// from which Evict measures idleness. A mesh that cannot be drawn keeps its entry, so its fault is
// not logged again until it changes. Deleting and uploading both need the GL context current.
void DeleteBuffers(GpuMesh& gpu) {
  for (GLuint* buffer : {&gpu.positionBuffer, &gpu.normalBuffer, &gpu.uvBuffer, &gpu.indexBuffer}) {
    if (*buffer != 0) glDeleteBuffers(1, buffer);
    *buffer = 0;
  }
}

}  // namespace

// Nine indices pass as three triangles, ten are refused; with four positions the highest index
// allowed is 3. This keeps a draw from reading past the vertex buffers. A mesh with no indices has
// no fault here.
const char* MeshFault(const MeshData& mesh) {
  if (mesh.indices.size() % 3 != 0) return "index count is not a multiple of three";
  for (uint32_t index : mesh.indices) {
    if (index >= mesh.positions.size()) return "an index points past the last vertex";
  }
  return nullptr;
}

namespace {

// Hashes up to 16 evenly spread positions and indices; cheap enough to run on every draw.
uint64_t Fingerprint(const MeshData& mesh) {
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&](const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  };
  constexpr size_t kSamples = 16;
  const size_t positions = mesh.positions.size();
  for (size_t i = 0; i < std::min(positions, kSamples); ++i) {
    // With 100 positions this picks 0, 6, 12 and so on up to 93; with 10 it picks each once. A
    // change that misses the samples and keeps the counts shows only through the revision.
    mix(&mesh.positions[i * positions / std::min(positions, kSamples)], sizeof(glm::vec3));
  }
  const size_t indices = mesh.indices.size();
  for (size_t i = 0; i < std::min(indices, kSamples); ++i) {
    mix(&mesh.indices[i * indices / std::min(indices, kSamples)], sizeof(uint32_t));
  }
  return hash;
}

}  // namespace

void MeshCache::Release() {
  for (auto& entry : meshes_) DeleteBuffers(entry.second);
  meshes_.clear();
}

// The result points into the map, where adding other meshes does not move it; it ends when Forget,
// Evict or Release drops the entry.
const GpuMesh* MeshCache::Use(const MeshData& mesh, uint64_t frame) {
  auto [it, isNew] = meshes_.try_emplace(&mesh);
  GpuMesh& gpu = it->second;
  const uint64_t fingerprint = Fingerprint(mesh);
  if (isNew || gpu.revision != mesh.revision || gpu.positionCount != mesh.positions.size() ||
      gpu.sourceIndexCount != mesh.indices.size() || gpu.fingerprint != fingerprint) {
    gpu.fingerprint = fingerprint;
    Upload(mesh, gpu);
  }
  gpu.lastUsedFrame = frame;
  return gpu.drawable ? &gpu : nullptr;
}

void MeshCache::Forget(const MeshData* mesh) {
  auto it = meshes_.find(mesh);
  if (it == meshes_.end()) return;
  DeleteBuffers(it->second);
  meshes_.erase(it);
}

void MeshCache::Evict(uint64_t frame, uint64_t maxIdleFrames) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // With a limit of 300, a mesh last used in frame 100 survives frame 400 and goes in 401. The
    // subtraction is unsigned, so the frame passed in must not be behind a recorded one.
    if (frame - it->second.lastUsedFrame > maxIdleFrames) {
      DeleteBuffers(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void MeshCache::Upload(const MeshData& mesh, GpuMesh& gpu) {
  ++uploads_;
  // Recorded before the early returns below, so a refused mesh counts as handled and Use does not
  // retry it on the next draw.
  gpu.revision = mesh.revision;
  gpu.positionCount = mesh.positions.size();
  gpu.sourceIndexCount = mesh.indices.size();
  gpu.drawable = false;
  gpu.indexCount = 0;
  if (mesh.indices.empty()) return;
  // 16-bit indices run from 0 to 65535, which reaches exactly 65536 vertices.
  const bool small = mesh.positions.size() <= 65536;
  if (const char* fault = MeshFault(mesh)) {
    Debug::LogError(std::string("renderer: mesh not drawn: ") + fault);
    return;
  }
  if (!small && !uint32Indices_) {
    Debug::LogError("renderer: mesh not drawn: more than 65536 vertices and no 32-bit indices");
    return;
  }

  // Positions, normals and uvs each in a buffer of their own (see GpuMesh).
  // A mesh without normals or uvs gets defaults, made only then.
  const size_t count = mesh.positions.size();
  std::vector<glm::vec3> defaultNormals;
  std::vector<glm::vec2> defaultUvs;
  // A count that differs from the positions is treated as missing, so an index checked against the
  // positions is in range for each attribute.
  if (mesh.normals.size() != count) defaultNormals.assign(count, glm::vec3(0, 1, 0));
  if (mesh.uvs.size() != count) defaultUvs.assign(count, glm::vec2(0, 0));
  const glm::vec3* normals = defaultNormals.empty() ? mesh.normals.data() : defaultNormals.data();
  const glm::vec2* uvs = defaultUvs.empty() ? mesh.uvs.data() : defaultUvs.data();
  // The four names are made together, so one zero speaks for all; a refill reuses them.
  if (gpu.positionBuffer == 0) {
    glGenBuffers(1, &gpu.positionBuffer);
    glGenBuffers(1, &gpu.normalBuffer);
    glGenBuffers(1, &gpu.uvBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
  }
  const auto upload = [](GLuint buffer, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  };
  upload(gpu.positionBuffer, mesh.positions.data(), count * sizeof(glm::vec3));
  upload(gpu.normalBuffer, normals, count * sizeof(glm::vec3));
  upload(gpu.uvBuffer, uvs, count * sizeof(glm::vec2));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  if (small) {
    // Narrowing loses nothing: MeshFault has shown each index to be below the vertex count.
    std::vector<uint16_t> shorts(mesh.indices.begin(), mesh.indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * 2), shorts.data(),
                 GL_STATIC_DRAW);
    gpu.indexType = GL_UNSIGNED_SHORT;
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4),
                 mesh.indices.data(), GL_STATIC_DRAW);
    gpu.indexType = GL_UNSIGNED_INT;
  }
  gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
  gpu.drawable = true;
}

}  // namespace lp::render
