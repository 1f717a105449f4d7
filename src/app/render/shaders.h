// GLSL ES 1.00 sources. Only ES 2 / WebGL 1 features: the desktop driver would accept more
// without complaint, the phone browser would not.
#pragma once

#include <string>

namespace lp::render::shaders {

// Lit meshes: lambert against one directional light, blended toward the ambient (or the
// material's shadow colour) on the side facing away. Built twice: as it stands for textured
// materials, and with kUntexturedDefine in front for the plain colours most of the game uses,
// which skips two texture reads per pixel (a software rasteriser's slowest step).
inline constexpr const char* kLitVertex = R"(
attribute vec3 aPosition;
attribute vec3 aNormal;
attribute vec2 aUv;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
uniform float uRim;
uniform float uBlob;
uniform vec3 uViewForward;
varying vec3 vNormal;
varying vec2 vUv;
varying float vRim;
varying float vFade;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  // The rim is worked out per vertex: smooth enough on round shapes, and no cost per pixel.
  float facing = 1.0 - max(dot(normalize(vNormal), -uViewForward), 0.0);
  vRim = uRim * facing * facing * facing;
  // Blob shadows fade from their middle out; the disc has rings enough to carry it per vertex.
  vFade = mix(1.0, 1.0 - smoothstep(0.2, 1.0, length(aUv - vec2(0.5)) * 2.0), uBlob);
  gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// Three touches the game's look asks of materials, each off unless its property is set:
// kerbs along a road's edges and on its walls (uKerbs 1, uEdgeWidth a share of the width from
// each edge; plain colours only, so the textured build has none), a rim of light on characters'
// outlines (uRim), and a soft blob shadow fading out from the middle of a disc (uBlob). Rim and
// fade are worked out per vertex. The kerbs are a uniform rather than a third build: on a
// software rasteriser each build is a compile, a link and a pixel pipeline of its own before a
// road can be drawn (tens of milliseconds on a first launch), while the kerbs' few instructions
// cost every plain pixel little next to the lighting.
inline constexpr const char* kLitFragment = R"(
precision mediump float;
uniform vec4 uBaseColor;
uniform vec4 uShadowColor;
uniform float uUseShadowColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uAddIntensity;
uniform sampler2D uDiffuse;
uniform sampler2D uAddTex;
uniform vec4 uEdgeColor;
uniform float uEdgeWidth;
uniform float uKerbs;
varying vec3 vNormal;
varying vec2 vUv;
varying float vRim;
varying float vFade;
void main() {
#ifdef UNTEXTURED
  vec4 albedo = uBaseColor;
#else
  vec4 albedo = uBaseColor * texture2D(uDiffuse, vUv);
  vec4 added = texture2D(uAddTex, vUv);
  albedo.rgb = mix(albedo.rgb, added.rgb, clamp(added.a * uAddIntensity, 0.0, 1.0));
#endif
  vec3 normal = normalize(vNormal);
#ifdef UNTEXTURED
  // Kerbs along the road's edges and down its walls; mixing by 0 leaves other colours exact.
  float kerb = max(step(min(vUv.x, 1.0 - vUv.x), uEdgeWidth), step(normal.y, 0.5)) * uKerbs;
  albedo.rgb = mix(albedo.rgb, uEdgeColor.rgb, kerb);
#endif
  albedo.a *= vFade;
  float lambert = max(dot(normal, -uLightDirection), 0.0);
  vec3 lit = albedo.rgb * uLightColor;
  vec3 dark = mix(albedo.rgb * uAmbient, uShadowColor.rgb, uUseShadowColor);
  gl_FragColor = vec4(mix(dark, lit, lambert) + vec3(vRim), albedo.a);
}
)";

inline constexpr const char* kUntexturedDefine = "#define UNTEXTURED\n";

// The lit build for plain colours, kerbs included, as the renderer compiles it.
inline std::string LitPlainFragment() { return std::string(kUntexturedDefine) + kLitFragment; }

// Flat textured, vertex-coloured triangles: UI, text and particles.
inline constexpr const char* kSpriteVertex = R"(
attribute vec3 aPosition;
attribute vec2 aUv;
attribute vec4 aColor;
uniform mat4 uMatrix;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  gl_FragColor = vColor * texture2D(uTexture, vUv);
}
)";

}  // namespace lp::render::shaders
