// GPU copies of meshes, keyed by the MeshData they came from and refreshed when its revision,
// size or a sampled fingerprint of its contents changes: a new mesh can land at the address of a
// freed one with the same revision. Copies not drawn for a while are dropped, so finished levels
// free their buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "app/render/gl.h"

namespace lp {
struct MeshData;
}

namespace lp::render {

// A mesh's positions, normals and uvs are each in a buffer of their own rather than interleaved.
// The GL library gives a vertex array whose buffers keep changing (one per mesh, as here) a
// different vertex layout after a few draws; with interleaved vertices that layout differs from
// the first one, and a software rasteriser compiles the vertex shader again, which on a first
// launch costs tens of milliseconds. With one buffer per attribute both layouts are the same.
struct GpuMesh {
  GLuint positionBuffer = 0;
  GLuint normalBuffer = 0;
  GLuint uvBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_SHORT;
  uint64_t revision = 0;
  size_t positionCount = 0;
  size_t sourceIndexCount = 0;
  uint64_t fingerprint = 0;
  uint64_t lastUsedFrame = 0;
  bool drawable = false;  // false for meshes with bad data (logged once)
};

// Why a mesh cannot be drawn, or null.
const char* MeshFault(const MeshData& mesh);

class MeshCache {
 public:
  void Init(bool hasUint32Indices) { uint32Indices_ = hasUint32Indices; }
  void Release();

  // The GPU copy for this frame, uploading it if new or changed; null when it cannot be drawn.
  const GpuMesh* Use(const MeshData& mesh, uint64_t frame);
  void Forget(const MeshData* mesh);
  // Drops copies unused for more than `maxIdleFrames`.
  void Evict(uint64_t frame, uint64_t maxIdleFrames);

  size_t Size() const { return meshes_.size(); }
  int UploadCount() const { return uploads_; }

 private:
  void Upload(const MeshData& mesh, GpuMesh& gpu);

  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  bool uint32Indices_ = false;
  int uploads_ = 0;
};

}  // namespace lp::render
