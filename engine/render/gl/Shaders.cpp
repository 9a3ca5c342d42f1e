/*
 * Holds the GLSL 3.30 sources for lit surfaces, the sky, a mask with its outline, and coloured
 * batches. Stages link by the names of their in and out variables, so kSurfaceVs feeds kSurfaceFs,
 * kBatchVs feeds kBatchFs, and the vNdc of kSkyVs suits both kSkyFs and kOutlineFs. Surface
 * colours are decoded to linear, lit and encoded again at the end, while the batch pair works on
 * encoded colours throughout and the sky writes its colours with no conversion.
 */
#include "engine/render/gl/Program.h"

namespace engine::render::gl::src {

// The world position is computed once and used for both lighting and projection. uNormalMat is
// separate from uModel because normals need a different matrix under uneven scale; the result need
// not be unit length, as kSurfaceFs normalizes it. The max before pow matters because pow of a
// negative base is undefined in GLSL. A colour of 0.5 becomes about 0.218, and alpha passes
// unchanged.
const char* kSurfaceVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUV = aUV;
  // Colours in the data are as a person picks them (sRGB); light is added up in linear space.
  vColor = vec4(pow(max(aColor.rgb, vec3(0.0)), vec3(2.2)), aColor.a);
  gl_Position = uViewProj * w;
}
)";

// Back faces flip the normal, so both sides take light. A positive uUVScale replaces mesh UVs by a
// world projection along the normal's largest axis: normal (0.6, 0.8, 0) uses xz. Counts must stay
// within the arrays, 2 directional and 8 point lights, and ranges must be non-zero because they
// divide. The window brings a point light to exactly 0 at its range: with range 4 at distance 2,
// win is 0.75 and att is 0.5625 / 2.2, about 0.256. uLit 0 ignores both light and emission. Fog
// blends before the final encode, while colours are still linear.
const char* kSurfaceFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform float uUVScale;
uniform float uEmission;
uniform float uCracks;
uniform float uLit;
uniform vec3 uAmbient;
uniform int uNumDir;
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform int uNumPoint;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on
out vec4 fragColor;

vec2 WorldUV(vec3 p, vec3 n) {
  vec3 a = abs(n);
  if (a.y >= a.x && a.y >= a.z) return p.xz;
  if (a.x >= a.z) return vec2(p.z, p.y);
  return vec2(p.x, p.y);
}
vec2 Hash2(vec2 p) {
  p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
  return fract(sin(p) * 43758.5453);
}
// Distance to the nearest cell border of a Voronoi pattern: thin dark lines read as cracks.
float Cracks(vec2 uv) {
  vec2 g = floor(uv), f = fract(uv);
  float d1 = 8.0, d2 = 8.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      vec2 o = vec2(x, y);
      vec2 r = o + Hash2(g + o) - f;
      float d = dot(r, r);
      if (d < d1) { d2 = d1; d1 = d; } else if (d < d2) d2 = d;
    }
  return 1.0 - smoothstep(0.0, 0.06, sqrt(d2) - sqrt(d1));
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec2 uv = uUVScale > 0.0 ? WorldUV(vWorld, n) * uUVScale : vUV;
  vec4 base = uColor * vColor * texture(uTex, uv);  // uColor arrives linear
  if (uCracks > 0.0) base.rgb *= 1.0 - 0.85 * clamp(uCracks, 0.0, 1.0) * Cracks(uv * 2.5);
  vec3 light = uAmbient;
  for (int i = 0; i < uNumDir; ++i) light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
  for (int i = 0; i < uNumPoint; ++i) {
    vec3 l = uPointPos[i] - vWorld;
    float d = max(length(l), 1e-4);
    float q = d / uPointRange[i];
    float win = clamp(1.0 - q * q, 0.0, 1.0);
    float att = win * win / (1.0 + 0.3 * d * d);
    light += uPointColor[i] * att * (0.25 + 0.75 * max(dot(n, l / d), 0.0));
  }
  vec3 lit = mix(light, vec3(1.0), clamp(uEmission, 0.0, 1.0));
  vec3 col = base.rgb * mix(vec3(1.0), lit, uLit);
  if (uFog.z > 0.5) {
    float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    col = mix(col, uFogColor, f);  // linear too
  }
  fragColor = vec4(pow(col, vec3(1.0 / 2.2)), base.a);
}
)";

// Needs no vertex attributes: drawing three vertices gives (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the whole screen. With z equal to w the depth lands on the far plane, so
// against a depth buffer cleared to 1 the test must let equal depth pass.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is unprojected to the far plane, and subtracting uCamPos leaves the view direction,
// so uCamPos must belong to the same camera as the matrix. Stars come from hashing the direction
// cut into cells of 1/180: only hashes of at least 0.9965 light up, roughly one cell in 290, and a
// second hash varies their brightness from 0.6 to 1. Because the cells depend on direction alone,
// stars stay put when the camera moves.
const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform float uNight;
uniform vec4 uTint;
out vec4 fragColor;
float Hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  float h = dir.y;
  float up = smoothstep(0.0, 0.65, h);
  vec3 day = mix(vec3(0.72, 0.83, 0.95), vec3(0.22, 0.47, 0.88), up);
  vec3 night = mix(vec3(0.05, 0.07, 0.16), vec3(0.005, 0.01, 0.04), up);
  if (h < 0.0) {
    day = mix(day, vec3(0.55, 0.6, 0.65), smoothstep(0.0, -0.2, h));
    night = mix(night, vec3(0.02, 0.02, 0.03), smoothstep(0.0, -0.2, h));
  }
  vec3 cell = floor(dir * 180.0);
  float star = step(0.9965, Hash(cell)) * smoothstep(-0.02, 0.15, h);
  night += vec3(star) * (0.6 + 0.4 * Hash(cell + 1.0));
  vec3 col = mix(day, night, uNight) * uTint.rgb;
  fragColor = vec4(col, 1.0);
}
)";

// Writes 1 to every covered pixel, which is above the 0.5 threshold kOutlineFs applies to the red
// channel of its mask.
const char* kMaskFs = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Pixels inside the mask are discarded, so the outline lies wholly outside the shape. The others
// look in 16 directions, 0.3926991 radians apart, which makes a full turn, at the full width and
// at half of it. The inner ring catches parts of the shape thin enough for the outer ring to step
// over.
const char* kOutlineFs = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uMask;
uniform vec2 uTexel;
uniform float uWidth;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  vec2 uv = vNdc * 0.5 + 0.5;
  if (texture(uMask, uv).r > 0.5) discard;
  float hit = 0.0;
  for (int i = 0; i < 16; ++i) {
    float a = float(i) * 0.3926991;
    vec2 d = vec2(cos(a), sin(a)) * uTexel;
    hit = max(hit, texture(uMask, uv + d * uWidth).r);
    hit = max(hit, texture(uMask, uv + d * uWidth * 0.5).r);
  }
  if (hit < 0.5) discard;
  fragColor = uColor;
}
)";

// Vertex colours go through undecoded, unlike in kSurfaceVs, because kBatchFs multiplies them with
// texture colours it has already encoded.
const char* kBatchVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// A sampled value of 0.218 is encoded back to about 0.5 before the tint. The discard keeps
// practically invisible pixels from writing depth as well as colour; an alpha of 1/255, about
// 0.0039, still draws.
const char* kBatchFs = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  // Procedural textures are sampled decoded (linear); back to sRGB like the colours here.
  vec4 t = texture(uTex, vUV);
  vec4 c = vColor * vec4(pow(t.rgb, vec3(1.0 / 2.2)), t.a);
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

}  // namespace engine::render::gl::src
