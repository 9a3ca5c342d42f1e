/*
 * Draws a scene and its UI into an offscreen framebuffer, then copies the result to the window if
 * there is one. A frame starts in Render, which hands over to Impl::Draw: the mesh pass comes
 * first, then lines, particles and texts, then the outline of one chosen object, then the
 * canvases. GPU copies of meshes and textures are made on first use and kept in maps on Impl,
 * keyed by mesh id or texture name. The later passes rely on the colour and depth left by the
 * earlier ones, so their order matters. Reading pixels back takes the last finished frame from the
 * same framebuffer, so it works with or without a window.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/fx/Particles.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Textures.h"
#include "engine/render/Window.h"
#include "engine/render/WorldText.h"
#include "engine/render/gl/Batch.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/Program.h"
#include "engine/render/gl/RendererParts.h"
#include "engine/ui/PixelImages.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Ui.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace engine::render {

using gl::Batch;
using gl::BatchVertex;

namespace {
// Turns a gamma-encoded colour into linear light with a 2.2 power, so 0.5 becomes about 0.22.
// Negative channels are clamped to 0 first because a power of a negative base is undefined here.
glm::vec3 Linear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.f)), glm::vec3(2.2f)); }
}  // namespace

// The GPU copy of one Mesh. The version is that of the mesh data last uploaded, and a count of 0
// means there is nothing to draw. The sphere (center, radius) serves the frustum test, while the
// box gives the outline its screen rectangle; both are in the mesh's own space.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  uint64_t version = 0;
  glm::vec3 center{0.f};
  float radius = 0;
  Bounds bounds;
};

// All GL state behind the public class. A renderer draws either to a window it was given or
// through a small one it owns, and both cases share the same drawing code.
struct Renderer::Impl {
  // Declared first so it is destroyed last: every GL object below needs its context.
  std::unique_ptr<Window> own;
  // Borrowed from the caller, so it has to outlive this object; null when the renderer owns its
  // window.
  Window* window = nullptr;
  // True once Init has succeeded. Rendering, reading back and the GL cleanup in the destructor all
  // depend on it.
  bool ok = false;
  std::string error;
  // The size wanted for the next frame. fboW and fboH hold the size the targets really have, and
  // the two can differ between SetSize and the next Draw.
  int w = 1280, h = 720;
  // Both framebuffers share the one depth buffer, so they are created and deleted together.
  GLuint fbo = 0, color = 0, depth = 0, maskFbo = 0, maskTex = 0;
  int fboW = 0, fboH = 0;
  gl::Program surface, sky, mask, outline, batch;
  // A core profile context refuses to draw without a bound vertex array, so emptyVao serves the
  // full-screen triangles that have no vertex data.
  GLuint emptyVao = 0, batchVao = 0, batchVbo = 0, whiteTex = 0;
  // Keyed by Mesh::id. Inserting into an unordered_map does not move its elements, which lets
  // DrawMeshes hold GpuMesh pointers while it uploads further meshes.
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::vector<uint64_t> deadMeshes;  // filled by Mesh destructors while this renderer lives
  std::unordered_map<std::string, GLuint> textures;
  struct PixelTex {
    GLuint id = 0;
    std::uint64_t version = 0;
  };
  std::unordered_map<std::string, PixelTex> pixelTextures;  // run-time pictures (ui::PutPixels)
  gl::FontAtlas font;
  // Stays 0 when the extension is absent, and the texture code then leaves anisotropy alone.
  float anisotropy = 0;
  RenderStats stats;
  // A handle instead of a pointer, resolved anew at each use through the current Runtime.
  ObjectHandle outlineTarget;
  float outlineWidth = 3.f;
  glm::vec4 outlineColor{1.f};
  bool drew = false;
  bool warnedNoCamera = false;
  // Shader names already complained about, so an unknown one is logged once and not each frame.
  std::set<std::string> warnedShaders;
  Batch hud, world;

  ~Impl();
  bool Init();
  // Has to come before GL work, since another renderer's context may be the current one on this
  // thread.
  void MakeCurrent() {
    if (Window* win = window ? window : own.get()) win->MakeCurrent();
  }
  void EnsureTargets(int width, int height);
  GpuMesh* Upload(Mesh& m);
  GLuint Texture(const std::string& name);
  GLuint PixelTexture(const std::string& name, const ui::PixelImage& img);
  void FreeDeadMeshes();
  void Draw(Runtime& rt);
  void DrawBatch(Batch& b, const glm::mat4& mvp);
  void DrawMeshes(Runtime& rt, Camera& cam);
  void DrawWorldBatch(Runtime& rt, Camera& cam);
  void AddParticles(const fx::ParticleEmitter& e, const Transform& ct, GLuint tex, glm::vec2 wuv);
  void DrawOutline(Runtime& rt, Camera& cam);
  void DrawHud(Runtime& rt);
  // Null when no Runtime is current or no target is set; otherwise whatever the handle resolves
  // to.
  GameObject* Target() const {
    Runtime* rt = Runtime::current();
    return rt && outlineTarget ? rt->Resolve(outlineTarget) : nullptr;
  }
};

// Stops listening before anything else, also after a failed start, because Init registers the list
// before it builds the shaders. A Mesh that outlives this renderer would otherwise write into a
// destroyed vector.
Renderer::Impl::~Impl() {
  Mesh::StopListening(&deadMeshes);
  if (!ok) return;
  MakeCurrent();
  for (auto& [id, g] : meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  for (auto& [n, t] : textures) glDeleteTextures(1, &t);
  for (auto& [n, t] : pixelTextures) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &whiteTex);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteVertexArrays(1, &batchVao);
  glDeleteBuffers(1, &batchVbo);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &color);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &maskFbo);
  glDeleteTextures(1, &maskTex);
}

// Builds the programs and the objects that last as long as the renderer. The chain of || stops at
// the first program that fails, so the message is that program's own. The mask shares its vertex
// shader with the surfaces and the outline shares the sky's.
bool Renderer::Impl::Init() {
  Mesh::ListenForDestroyed(&deadMeshes);
  MakeCurrent();
  std::string why;
  if (!surface.Build(gl::src::kSurfaceVs, gl::src::kSurfaceFs, &why) || !sky.Build(gl::src::kSkyVs, gl::src::kSkyFs, &why) ||
      !mask.Build(gl::src::kSurfaceVs, gl::src::kMaskFs, &why) || !outline.Build(gl::src::kSkyVs, gl::src::kOutlineFs, &why) ||
      !batch.Build(gl::src::kBatchVs, gl::src::kBatchFs, &why)) {
    error = "shader: " + why;
    log::Error("render: {}", error);
    return false;
  }
  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &batchVao);
  glGenBuffers(1, &batchVbo);
  glBindVertexArray(batchVao);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
  glEnableVertexAttribArray(0);
  // The vertex array remembers which buffer was bound at this call. DrawBatch can therefore refill
  // batchVbo each time without describing the layout again.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, color)));
  glBindVertexArray(0);
  // A single white texel stands for "no texture", so untextured draws can go through the same
  // shaders as textured ones.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
  std::string fontError;
  // A missing font is logged but does not fail the start: lines, particles and meshes are still
  // drawn, and world texts are skipped.
  if (!font.Load(gl::kFontPath, &fontError)) log::Error("render: no text ({})", fontError);
  return true;
}

// Makes the frame and mask targets match the given size, and returns at once if they already do. A
// new size throws away the old images, so the previous frame can no longer be read. The mask
// framebuffer is left bound; Draw binds the frame's own straight after.
void Renderer::Impl::EnsureTargets(int width, int height) {
  if (fbo && width == fboW && height == fboH) return;
  if (fbo) {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &maskFbo);
    glDeleteTextures(1, &maskTex);
  }
  fboW = width, fboH = height;
  // Clamping keeps samples beyond an edge from wrapping to the opposite side, and the nearest
  // filter avoids the need for mipmaps.
  auto makeTex = [&](GLuint& t, GLint fmt, GLenum layout) {
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, fmt, width, height, 0, layout, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  };
  makeTex(color, GL_RGBA8, GL_RGBA);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log::Error("render: frame target {}x{} incomplete", width, height);
  // One 8-bit channel is enough, as the mask just marks where the target is visible.
  makeTex(maskTex, GL_R8, GL_RED);
  glGenFramebuffers(1, &maskFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTex, 0);
  // The frame's own depth: the outline's mask is drawn against it, so what the scene hides of
  // the target is not outlined.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log::Error("render: outline target {}x{} incomplete", width, height);
}

// Returns the GPU copy of a mesh, refreshed if its version changed, or null if there is nothing to
// draw this frame. An empty mesh still gets an entry, so it is not processed again until its
// version moves. The context must be current.
GpuMesh* Renderer::Impl::Upload(Mesh& m) {
  GpuMesh& g = meshes[m.id()];
  if (g.version == m.version()) return g.count ? &g : nullptr;
  g.version = m.version();
  const size_t n = m.positions.size();
  // Each vertex needs a normal and a uv; colours and weights may be missing altogether but not in
  // part. An index at or past n would make the GPU read outside the vertex buffer.
  if (m.normals.size() != n || m.uvs.size() != n || (!m.colors.empty() && m.colors.size() != n) ||
      (!m.weights.empty() && m.weights.size() != n) ||
      std::any_of(m.indices.begin(), m.indices.end(), [n](uint32_t i) { return i >= n; })) {
    m.Validate();  // repairs and logs; drawn from the next frame on
    // Forgets the version recorded above, so the repaired mesh is not mistaken for one already
    // uploaded.
    g.version = 0;
    return nullptr;
  }
  std::vector<float> data;
  // Each vertex takes 3+3+2+4+4 = 16 floats, or 64 bytes. The insert below, the stride and the
  // sizes table have to agree on this order.
  data.reserve(n * 16);
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3& p = m.positions[i];
    const glm::vec3& nn = m.normals[i];
    // Missing colours become white and missing weights zero, which gives all meshes one layout and
    // one vertex shader.
    glm::vec4 c = m.colors.empty() ? glm::vec4(1.f) : m.colors[i];
    glm::vec4 wt = m.weights.empty() ? glm::vec4(0.f) : m.weights[i];
    data.insert(data.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, m.uvs[i].x, m.uvs[i].y, c.r, c.g, c.b, c.a, wt.x, wt.y, wt.z, wt.w});
  }
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  // Bound while the vertex array is bound, so the array records it and a draw later needs only
  // glBindVertexArray.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 16 * sizeof(float);
  const int sizes[5] = {3, 3, 2, 4, 4};
  size_t off = 0;
  // The running offset gives 0, 3, 6, 8 and 12 floats, that is bytes 0, 12, 24, 32 and 48.
  for (GLuint a = 0; a < 5; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off * sizeof(float)));
    off += static_cast<size_t>(sizes[a]);
  }
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
  g.bounds = m.bounds();
  g.center = g.bounds.center();
  // The length of the extents vector: extents of (1, 2, 2) give a radius of 3.
  g.radius = glm::length(g.bounds.extents());
  return g.count ? &g : nullptr;
}

// Mesh destructors merely queue ids, and the GL objects are deleted here, where Draw has just made
// the context current. It runs before any pass collects GpuMesh pointers, since the erase would
// leave those dangling. Ids that were never uploaded are not in the map and are skipped.
void Renderer::Impl::FreeDeadMeshes() {
  std::vector<uint64_t> dead;
  dead.swap(deadMeshes);
  for (uint64_t id : dead) {
    auto it = meshes.find(id);
    if (it == meshes.end()) continue;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ebo);
    meshes.erase(it);
  }
}

// A run-time picture is drawn once across its rectangle (clamped, no repeat), and uploaded
// again only when its owner replaced it.
GLuint Renderer::Impl::PixelTexture(const std::string& name, const ui::PixelImage& img) {
  // A new name gets an entry with id 0, which means no GL texture exists yet. A later version
  // reuses the same texture id.
  PixelTex& t = pixelTextures[name];
  if (t.id && t.version == img.version) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  t.version = img.version;
  glBindTexture(GL_TEXTURE_2D, t.id);
  // The sRGB format makes the GPU convert colours to linear as it samples them; alpha is left as
  // stored.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // Mipmaps are built from level 0, so they have to be made again after each upload or distant
  // views would show the old picture.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A picture on a wall in the world is mostly seen at a slant.
  if (anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, 8.f));
  return t.id;
}

// Resolves a name to a GL texture: empty means white, then run-time pictures, then the cache, and
// last a generated image that joins the cache. Run-time pictures are looked up before the cache,
// so one put under an already generated name takes over from the next lookup.
GLuint Renderer::Impl::Texture(const std::string& name) {
  if (name.empty()) return whiteTex;
  if (const ui::PixelImage* img = ui::FindPixels(name)) return PixelTexture(name, *img);
  auto it = textures.find(name);
  if (it != textures.end()) return it->second;
  Image8 img = GenerateTexture(name, 256);
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Generated textures repeat, so uvs beyond 0 to 1 tile the surface.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, 8.f));
  textures.emplace(name, t);
  return t;
}

// Uploads the whole batch once and issues one draw for each run of vertices that shares a texture.
// Blending, depth and culling are left to the caller, because the world and the HUD need different
// settings.
void Renderer::Impl::DrawBatch(Batch& b, const glm::mat4& mvp) {
  if (b.empty()) return;
  batch.Use();
  batch.Set("uMVP", mvp);
  batch.Set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(batchVao);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
  // Giving the buffer new storage each time lets the driver avoid waiting for an earlier draw that
  // still reads the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices().size() * sizeof(BatchVertex)), b.vertices().data(), GL_STREAM_DRAW);
  for (const auto& r : b.runs()) {
    glBindTexture(GL_TEXTURE_2D, r.texture);
    glDrawArrays(GL_TRIANGLES, r.first, r.count);
    ++stats.drawCalls;
    stats.triangles += r.count / 3;
  }
  glBindVertexArray(0);
}

// Draws one complete frame. Freeing dead meshes and sizing the targets come before any pass, and
// the stats restart from zero here.
void Renderer::Impl::Draw(Runtime& rt) {
  MakeCurrent();
  FreeDeadMeshes();
  int tw = w, th = h;
  // A window's size is asked for each frame, so a resize takes effect by itself. Without a window,
  // w and h keep what the constructor or SetSize put there.
  if (window) window->DrawableSize(&tw, &th);
  // A window can report a size of 0, and a framebuffer with empty images is not complete.
  tw = std::max(tw, 1), th = std::max(th, 1);
  w = tw, h = th;
  EnsureTargets(tw, th);
  stats = {};
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, tw, th);
  // The scissor box and the depth mask also limit glClear, so both are reset before it.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);

  // Camera::main wins if it is active. Otherwise the first active camera found is used, looking in
  // the active scene before the persistent one.
  Camera* cam = Camera::main && Camera::main->isActiveAndEnabled() ? Camera::main : nullptr;
  if (!cam)
    for (Scene* s : {rt.activeScene(), &rt.persistentScene()})
      if (s && !cam)
        s->Each<Camera>([&](Camera* c) {
          if (!cam && c->isActiveAndEnabled()) cam = c;
        });
  glm::vec4 bg = cam ? cam->backgroundColor : glm::vec4(0, 0, 0, 1);
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (cam) {
    warnedNoCamera = false;
    // Set before the passes below, which take their matrices and screen points from the camera.
    cam->pixelSize = {static_cast<float>(tw), static_cast<float>(th)};
    DrawMeshes(rt, *cam);
    DrawWorldBatch(rt, *cam);
    DrawOutline(rt, *cam);
  } else if (!warnedNoCamera) {
    warnedNoCamera = true;
    log::Warn("render: no camera in the scene; only the UI is drawn");
  }
  DrawHud(rt);
  drew = true;
  if (window) {
    // Copies pixel for pixel. The frame stays in fbo after the swap, where ReadPixels finds it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, tw, th, 0, 0, tw, th, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window->Swap();
  }
}

// Collects lights and visible meshes first, then draws opaque surfaces, the sky and transparent
// surfaces in that order. The scenes are walked once for lights and once for meshes, and the GL
// work follows from the sorted lists.
void Renderer::Impl::DrawMeshes(Runtime& rt, Camera& cam) {
  const glm::mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix(), vp = proj * view;
  const glm::vec3 camPos = cam.gameObject()->transform().position();
  gl::Frustum frustum(vp);
  // Blends day settings into night ones: at 0 a sun keeps its full intensity, at 1 it is scaled by
  // nightSunScale.
  const float night = RenderSettings::NightFactor();

  // Lights: every directional one (up to the limit), the point lights nearest the camera.
  std::vector<glm::vec3> dirDir, dirCol, ptPos, ptCol;
  std::vector<float> ptRange;
  std::vector<std::pair<float, Light*>> points;
  for (Scene* s : {rt.activeScene(), &rt.persistentScene()}) {
    if (!s) continue;
    s->Each<Light>([&](Light* l) {
      if (!l->isActiveAndEnabled()) return;
      const Transform& t = l->gameObject()->transform();
      if (l->type == LightType::Directional) {
        // Directional lights beyond the limit are dropped in the order they are found.
        if (static_cast<int>(dirDir.size()) >= Light::kMaxDirectionalLights) return;
        dirDir.push_back(glm::normalize(t.forward()));
        dirCol.push_back(l->color * l->intensity * glm::mix(1.f, RenderSettings::nightSunScale, night));
      } else {
        // The key is the distance to the edge of the light's range, negative when the camera is
        // inside it. A light 10 away with range 8 scores 2 and goes before one 5 away with range
        // 1, which scores 4.
        points.emplace_back(glm::distance(t.position(), camPos) - l->range, l);
      }
    });
  }
  std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < points.size() && static_cast<int>(i) < Light::kMaxPointLights; ++i) {
    Light* l = points[i].second;
    ptPos.push_back(l->gameObject()->transform().position());
    // Point lights run the other way from the sun: dayScale applies by day and full intensity at
    // night.
    ptCol.push_back(l->color * l->intensity * glm::mix(l->dayScale, 1.f, night));
    ptRange.push_back(std::max(l->range, 0.01f));
  }

  // One draw, collected before any is issued so that the lists can be sorted. The mesh pointer
  // stays valid for the frame, as entries are erased only in FreeDeadMeshes.
  struct Item {
    GpuMesh* mesh;
    glm::mat4 model;
    Material* material;
    GLuint texture;
    float distance;
  };
  std::vector<Item> opaque, transparent;
  // Bright magenta, so a renderer without a material is easy to spot. It is built once, on the
  // first call.
  static Material fallback = [] {
    Material m("unlit");
    m.SetColor("_Color", {1, 0, 1, 1});
    return m;
  }();
  for (Scene* s : {rt.activeScene(), &rt.persistentScene()}) {
    if (!s) continue;
    s->Each<MeshRenderer>([&](MeshRenderer* mr) {
      if (!mr->isActiveAndEnabled() || !mr->mesh) return;
      // Uploading comes before culling because the sphere for the test is computed during the
      // upload.
      GpuMesh* g = Upload(*mr->mesh);
      if (!g) return;
      glm::mat4 model = mr->gameObject()->transform().WorldMatrix();
      glm::vec3 c = glm::vec3(model * glm::vec4(g->center, 1.f));
      // The largest axis scale keeps the sphere around the mesh under uneven scaling: with a scale
      // of (1, 3, 1), a radius of 2 becomes 6.
      float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
      if (!frustum.SphereVisible(c, g->radius * scale)) {
        ++stats.meshesCulled;
        return;
      }
      Material* mat = mr->material ? mr->material : &fallback;
      if (mat->shader() != "lit" && mat->shader() != "unlit" && warnedShaders.insert(mat->shader()).second)
        log::Warn("render: unknown shader '{}'; drawn lit", mat->shader());
      // Distance is measured to the centre of the sphere and drives both sorts. An alpha below
      // 0.999 sends the item to the transparent list.
      Item it{g, model, mat, Texture(mat->texture()), glm::distance(c, camPos)};
      (mat->color().a < 0.999f ? transparent : opaque).push_back(it);
    });
  }
  // Grouping by texture saves binds. Within a texture, near items go first so that the depth test
  // can reject what they hide.
  std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
    return a.texture != b.texture ? a.texture < b.texture : a.distance < b.distance;
  });
  // Farthest first, since blending gives the right result only over what already lies behind.
  std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view matrix mirrors (see Camera::ViewMatrix)
  glDisable(GL_BLEND);
  surface.Use();
  surface.Set("uViewProj", vp);
  surface.Set("uTex", 0);
  surface.Set("uCamPos", camPos);
  surface.Set("uAmbient", glm::mix(RenderSettings::ambientLight, RenderSettings::nightAmbientLight, night));
  surface.Set("uFogColor", Linear(glm::mix(RenderSettings::fogColor, RenderSettings::nightFogColor, night)));
  surface.Set("uFog", glm::vec3(RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fog ? 1.f : 0.f));
  surface.Set("uNumDir", static_cast<int>(dirDir.size()));
  surface.Set("uNumPoint", static_cast<int>(ptPos.size()));
  // Taking the address of element 0 is not allowed on an empty vector. The counts set above are 0
  // in that case.
  if (!dirDir.empty()) {
    glUniform3fv(surface.Loc("uDirDir"), static_cast<GLsizei>(dirDir.size()), &dirDir[0].x);
    glUniform3fv(surface.Loc("uDirColor"), static_cast<GLsizei>(dirCol.size()), &dirCol[0].x);
  }
  if (!ptPos.empty()) {
    glUniform3fv(surface.Loc("uPointPos"), static_cast<GLsizei>(ptPos.size()), &ptPos[0].x);
    glUniform3fv(surface.Loc("uPointColor"), static_cast<GLsizei>(ptCol.size()), &ptCol[0].x);
    glUniform1fv(surface.Loc("uPointRange"), static_cast<GLsizei>(ptRange.size()), ptRange.data());
  }
  glActiveTexture(GL_TEXTURE0);
  // GL never hands out 0 as a texture name, so the first item always binds its texture.
  GLuint boundTex = 0;
  auto drawItem = [&](const Item& it) {
    if (it.texture != boundTex) glBindTexture(GL_TEXTURE_2D, boundTex = it.texture);
    const Material& m = *it.material;
    surface.Set("uModel", it.model);
    // The inverse transpose keeps normals perpendicular to their surfaces when the model is scaled
    // unevenly.
    surface.Set("uNormalMat", glm::mat3(glm::transpose(glm::inverse(it.model))));
    glm::vec4 c = m.color();
    surface.Set("uColor", glm::vec4(Linear(glm::vec3(c)), c.a));
    surface.Set("uUVScale", m.GetFloat("_UVScale", 0.f));
    const float emission = m.GetFloat("_Emission", 0.f);
    // With _Emission 0.2, _NightEmission 1 and a night factor of 0.5, the result is 0.6. Materials
    // without the night value keep the same emission all day.
    surface.Set("uEmission", m.HasFloat("_NightEmission") ? glm::mix(emission, m.GetFloat("_NightEmission"), night) : emission);
    surface.Set("uCracks", m.GetFloat("_OcclusionStrength", 0.f));
    // Any name other than "unlit" counts as lit, which is how unknown shaders get drawn.
    surface.Set("uLit", m.shader() == "unlit" ? 0.f : 1.f);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.meshesDrawn;
    stats.triangles += it.mesh->count / 3;
  };
  for (const Item& it : opaque) drawItem(it);

  // The sky fills what the opaque pass left at the far plane.
  if (Material* skyMat = RenderSettings::skybox) {
    // Depth testing stays on but nothing is written, so the transparent pass still compares
    // against the opaque depths alone.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    sky.Use();
    sky.Set("uInvViewProj", glm::inverse(vp));
    sky.Set("uCamPos", camPos);
    sky.Set("uNight", night);
    sky.Set("uTint", skyMat->GetColor("_Tint", glm::vec4(1.f)));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }

  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are hidden by opaque ones but leave no depth, so they cannot cut holes
    // into each other.
    glDepthMask(GL_FALSE);
    surface.Use();
    // Forces a fresh bind for the first transparent item instead of trusting what the opaque pass
    // had bound.
    boundTex = 0;
    for (const Item& it : transparent) drawItem(it);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
}

// Gathers lines, particles and world texts into one batch and draws it blended over the meshes.
// The batch is not sorted by distance: where its parts overlap, the order in which they were
// gathered decides.
void Renderer::Impl::DrawWorldBatch(Runtime& rt, Camera& cam) {
  world.Clear();
  const Transform& ct = cam.gameObject()->transform();
  const glm::vec3 camPos = ct.position();
  // Lines and particles sample a white spot of the font atlas, so they share a texture with the
  // texts and need no switch. Without a font, the white texture does the same job at any uv.
  const GLuint tex = font.loaded() ? font.texture() : whiteTex;
  const glm::vec2 wuv = font.loaded() ? font.whiteUV() : glm::vec2(0.5f);
  std::vector<gl::GlyphQuad> quads;
  for (Scene* s : {rt.activeScene(), &rt.persistentScene()}) {
    if (!s) continue;
    s->Each<LineRenderer>([&](LineRenderer* l) {
      if (!l->isActiveAndEnabled() || l->points.size() < 2) return;
      const Transform& t = l->gameObject()->transform();
      auto P = [&](size_t i) { return l->useWorldSpace ? l->points[i] : t.TransformPoint(l->points[i]); };
      for (size_t i = 0; i + 1 < l->points.size(); ++i) {
        glm::vec3 a = P(i), b = P(i + 1);
        // Perpendicular to both the segment and the line of sight, so the ribbon faces the camera.
        // For a segment (1, 0, 0) seen along z the side is the y axis, and a width of 0.2 moves
        // each edge by 0.1.
        glm::vec3 side = glm::cross(b - a, camPos - (a + b) * 0.5f);
        // The cross product vanishes when a segment has no length or points straight at the
        // camera, and normalizing it would then give NaN.
        if (glm::length(side) < 1e-8f) continue;
        side = glm::normalize(side) * (l->width * 0.5f);
        world.Quad(tex, {a - side, wuv, l->color}, {a + side, wuv, l->color}, {b + side, wuv, l->color}, {b - side, wuv, l->color});
      }
    });
    s->Each<fx::ParticleEmitter>([&](fx::ParticleEmitter* e) {
      if (e->isActiveAndEnabled()) AddParticles(*e, ct, tex, wuv);
    });
    // Placed after the lines and particles, which do not need a font.
    if (!font.loaded()) continue;
    s->Each<WorldText>([&](WorldText* wt) {
      if (!wt->isActiveAndEnabled() || wt->text.empty()) return;
      const Transform& t = wt->gameObject()->transform();
      glm::vec3 right = wt->faceCamera ? ct.right() : t.right();
      glm::vec3 up = wt->faceCamera ? ct.up() : t.up();
      quads.clear();
      glm::vec2 block = font.Layout(gl::TextRuns(wt->text, wt->color), 0, quads);
      // World units per layout unit: a size of 0.5 with a line height of 32 gives 1/64, so a block
      // 128 wide spans 2 units.
      float k = wt->size / std::max(font.lineHeight(), 1.f);
      // The top left corner of the block, chosen so that the text is centred on the object. Layout
      // y grows downwards, hence the minus before up in the next step.
      glm::vec3 origin = t.position() - right * (block.x * 0.5f * k) + up * (block.y * 0.5f * k);
      auto at = [&](glm::vec2 p) { return origin + right * (p.x * k) - up * (p.y * k); };
      for (const auto& q : quads)
        world.Quad(tex, {at(q.min), q.uvMin, q.colour}, {at({q.max.x, q.min.y}), {q.uvMax.x, q.uvMin.y}, q.colour},
                   {at(q.max), q.uvMax, q.colour}, {at({q.min.x, q.max.y}), {q.uvMin.x, q.uvMax.y}, q.colour});
    });
  }
  if (world.empty()) return;
  glEnable(GL_DEPTH_TEST);
  // Tested against the meshes but not written, so the clear parts of a glyph quad do not block
  // what is drawn later behind them.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawBatch(world, cam.ViewProjection());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Each particle is a small disc of six triangles facing the camera: soft ones (dust) fade from
// their centre to a clear rim, the others (chips, drops) are solid flakes turned by their spin.
// They are unlit; the night dims them as it dims the scene's ambient light.
void Renderer::Impl::AddParticles(const fx::ParticleEmitter& e, const Transform& ct, GLuint tex, glm::vec2 wuv) {
  const glm::vec3 right = ct.right(), up = ct.up();
  // Full brightness by day, down to 0.4 at full night.
  const float shade = glm::mix(1.f, 0.4f, RenderSettings::NightFactor());
  const fx::Particle* ps = e.particles();
  for (int i = 0; i < e.alive(); ++i) {
    const fx::Particle& p = ps[i];
    const float r = p.size * 0.5f;
    if (r <= 0.f) continue;
    glm::vec4 c(glm::vec3(p.color) * shade, p.color.a * p.Fade());
    // A soft rim keeps the centre's colour and loses just its alpha, so the fade does not darken
    // on the way out.
    glm::vec4 rim = p.soft ? glm::vec4(glm::vec3(c), 0.f) : c;
    glm::vec3 corner[6];
    for (int k = 0; k < 6; ++k) {
      // Six steps of 1.0471976 radians make one full turn, starting from the particle's spin.
      float a = p.spin + static_cast<float>(k) * 1.0471976f;
      // Flakes are squashed a little, so a shower of them reads as chips rather than coins.
      float sy = p.soft ? 1.f : 0.6f;
      corner[k] = p.position + (right * std::cos(a) + up * (std::sin(a) * sy)) * r;
    }
    // The modulo joins the last corner to the first: k = 5 uses corners 5 and 0.
    for (int k = 0; k < 6; ++k)
      world.Triangle(tex, {p.position, wuv, c}, {corner[k], wuv, rim}, {corner[(k + 1) % 6], wuv, rim});
  }
}

// Works in two passes: the visible parts of the target go into the mask, then a full-screen
// triangle reads the mask and blends the outline into the frame. It needs the depth left by
// DrawMeshes, so it has to run after it.
void Renderer::Impl::DrawOutline(Runtime&, Camera& cam) {
  GameObject* target = Target();
  if (!target || !target->activeInHierarchy()) return;
  std::vector<MeshRenderer*> parts;
  // Walks the target and its descendants with an explicit stack. An inactive object is skipped
  // together with its children.
  std::vector<GameObject*> stack{target};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (auto* mr = dynamic_cast<MeshRenderer*>(c.get()); mr && mr->isActiveAndEnabled() && mr->mesh) parts.push_back(mr);
    for (Transform* ch : o->transform().children()) stack.push_back(ch->gameObject());
  }
  if (parts.empty()) return;
  const glm::mat4 vp = cam.ViewProjection();
  glm::vec2 lo(1e9f), hi(-1e9f);
  bool behind = false;
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);  // the depth is the frame's: kept
  // Only where the target is the nearest surface: the same vertex shader as the surfaces gives
  // the same depths, and a small offset toward the eye keeps its own faces from failing.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.f, -4.f);
  // Back faces count too, so the mask does not depend on which way a face is wound.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  mask.Use();
  mask.Set("uViewProj", vp);
  for (MeshRenderer* mr : parts) {
    // Usually returns at once, as DrawMeshes has already uploaded this version.
    GpuMesh* g = Upload(*mr->mesh);
    if (!g) continue;
    glm::mat4 model = mr->gameObject()->transform().WorldMatrix();
    mask.Set("uModel", model);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g->count / 3;
    // The three bits of i choose min or max on each axis: i = 5 is max x, min y, max z. The
    // projected corners grow the rectangle lo..hi.
    for (int i = 0; i < 8; ++i) {
      glm::vec3 corner((i & 1) ? g->bounds.max.x : g->bounds.min.x, (i & 2) ? g->bounds.max.y : g->bounds.min.y,
                       (i & 4) ? g->bounds.max.z : g->bounds.min.z);
      glm::vec3 sp = cam.WorldToScreenPoint(glm::vec3(model * glm::vec4(corner, 1.f)));
      // A corner at or before the near plane has no usable screen position, so the rectangle is
      // given up and the outline pass covers the whole frame.
      if (sp.z <= cam.nearClipPlane) behind = true;
      lo = glm::min(lo, glm::vec2(sp)), hi = glm::max(hi, glm::vec2(sp));
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // Only the pixels near the target can be outline: limit the costly pass to them.
  if (!behind) {
    // The outline reaches beyond the mesh by its width; 2 more pixels leave room for rounding. A
    // width of 3 pads by 5.
    float pad = outlineWidth + 2.f;
    int x0 = std::clamp(static_cast<int>(lo.x - pad), 0, fboW), x1 = std::clamp(static_cast<int>(hi.x + pad), 0, fboW);
    int y0 = std::clamp(static_cast<int>(lo.y - pad), 0, fboH), y1 = std::clamp(static_cast<int>(hi.y + pad), 0, fboH);
    // The padded rectangle lies off the screen. Leaving here is possible because the frame's
    // framebuffer is bound again and neither scissor nor blending is on yet.
    if (x1 <= x0 || y1 <= y0) return;
    glEnable(GL_SCISSOR_TEST);
    // Screen points count y from the top and glScissor counts from the bottom. In a 720 high
    // frame, y0 = 100 and y1 = 300 give a box starting at 420, 200 high.
    glScissor(x0, fboH - y1, x1 - x0, y1 - y0);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  outline.Use();
  outline.Set("uMask", 0);
  // The size of one pixel in mask uv, which lets the width be given in pixels.
  outline.Set("uTexel", glm::vec2(1.f / static_cast<float>(fboW), 1.f / static_cast<float>(fboH)));
  outline.Set("uWidth", outlineWidth);
  outline.Set("uColor", outlineColor);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, maskTex);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.triangles;
  // Left on, the scissor would clip the HUD and also the copy to the window.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Draws the active canvases of both scenes over the finished picture, without depth, in one batch.
void Renderer::Impl::DrawHud(Runtime& rt) {
  hud.Clear();
  std::vector<ui::Canvas*> canvases;
  for (Scene* s : {rt.activeScene(), &rt.persistentScene()})
    if (s)
      s->Each<ui::Canvas>([&](ui::Canvas* c) {
        if (c->isActiveAndEnabled()) canvases.push_back(c);
      });
  // A stable sort keeps canvases of equal sortOrder as they were found, so those of the persistent
  // scene come after, and on top of, the active scene's.
  std::stable_sort(canvases.begin(), canvases.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
  gl::HudBuilder builder{hud, font, whiteTex, [this](const std::string& n) { return Texture(n); }};
  for (ui::Canvas* c : canvases) {
    // Set before AddTree so that the tree is built with the size of this frame.
    c->screenSize = {static_cast<float>(fboW), static_cast<float>(fboH)};
    builder.AddTree(*c->gameObject());
  }
  // hudDrawCalls then stays at the 0 that Draw set.
  if (hud.empty()) return;
  int before = stats.drawCalls;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Maps pixels directly, with (0, 0) at the top left and y growing downwards, which matches the
  // UI's layout.
  DrawBatch(hud, glm::ortho(0.f, static_cast<float>(fboW), static_cast<float>(fboH), 0.f, -1.f, 1.f));
  glDisable(GL_BLEND);
  stats.hudDrawCalls = stats.drawCalls - before;
}

// --- public face

Renderer::Renderer(Window* window) : impl_(std::make_unique<Impl>()) {
  // Without a window, ok stays false: the object can still be used, but Render does nothing and
  // error() tells why.
  impl_->window = window;
  if (!window) {
    impl_->error = "no window";
    log::Error("render: renderer made without a window");
    return;
  }
  window->DrawableSize(&impl_->w, &impl_->h);
  impl_->ok = impl_->Init();
}

Renderer::Renderer(int width, int height) : impl_(std::make_unique<Impl>()) {
  impl_->w = std::max(width, 1);
  impl_->h = std::max(height, 1);
  // This window just supplies a GL context. Its 64x64 size does not matter, as frames are drawn
  // into a framebuffer of w by h.
  impl_->own = Window::Create(WindowOptions{64, 64, false, "offscreen", true}, &impl_->error);
  if (!impl_->own) return;
  impl_->ok = impl_->Init();
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
Renderer::~Renderer() = default;

bool Renderer::ok() const { return impl_->ok; }
const std::string& Renderer::error() const { return impl_->error; }
int Renderer::width() const { return impl_->w; }
int Renderer::height() const { return impl_->h; }
const RenderStats& Renderer::stats() const { return impl_->stats; }

// Ignored when drawing to a window, whose own size rules. The new size is used at the next Draw;
// until then ReadPixels still returns the old frame at its old size.
void Renderer::SetSize(int width, int height) {
  if (impl_->window) return;
  if (width <= 0 || height <= 0) {
    log::Warn("render: size {}x{} refused", width, height);
    return;
  }
  impl_->w = width, impl_->h = height;
}

void Renderer::OnPhase(FramePhase phase, Runtime& rt) {
  if (phase == FramePhase::Render) Render(rt);
}

void Renderer::OnObjectDestroyed(GameObject& obj) {
  // Compares handles, so destroying any other object leaves the outline as it is.
  if (impl_->outlineTarget == obj.handle()) impl_->outlineTarget = {};
}

// Copies the public outline settings in on each call, so changes to them show from the next frame.
// Does nothing if the start failed.
void Renderer::Render(Runtime& rt) {
  if (!impl_->ok) return;
  impl_->outlineWidth = outlineWidth;
  impl_->outlineColor = outlineColor;
  impl_->Draw(rt);
}

// Returns the last frame as RGBA rows from top to bottom, or an empty vector if nothing has been
// drawn yet. Sizes come from fboW and fboH, since w and h may already hold a newer request.
std::vector<uint8_t> Renderer::ReadPixels() const {
  if (!impl_->ok || !impl_->drew) return {};
  impl_->MakeCurrent();
  const int w = impl_->fboW, h = impl_->fboH;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; pictures and the UI run top-down.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from both ends towards the middle. With 5 rows, 0 trades with 4 and 1 with 3, and
  // row 2 stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = px.data() + row * y;
    uint8_t* b = px.data() + row * (h - 1 - y);
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  return px;
}

bool Renderer::SavePng(const std::filesystem::path& path) const {
  std::vector<uint8_t> px = ReadPixels();
  if (px.empty()) {
    log::Warn("render: no frame to save to {}", path.string());
    return false;
  }
  return WritePng(path, px.data(), impl_->fboW, impl_->fboH);
}

// Null clears the target. The object itself is not kept alive by this.
void Renderer::SetOutlineTarget(GameObject* obj) { impl_->outlineTarget = obj ? obj->handle() : ObjectHandle{}; }
GameObject* Renderer::outlineTarget() const { return impl_->Target(); }

}  // namespace engine::render
