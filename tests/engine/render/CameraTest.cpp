// Camera math with no display: screen points and rays agree, and the screen's axes match the
// object's (right is +x on screen, up is up).
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace {

using engine::render::Camera;

// Members are built in the order they are declared: the runtime, the scene that refers to it, the
// object, then its camera. Reordering them would use one before it exists, and destruction runs
// the other way, so the scene goes before its runtime.
class CameraMath : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::Scene scene{rt, "cam", 0};
  engine::GameObject* obj = scene.CreateObject("Main Camera");
  Camera* cam = obj->AddComponent<Camera>();
};

TEST_F(CameraMath, RayThroughAPixelProjectsBackToIt) {
  struct Pose {
    glm::vec3 pos, euler;
    float fov;
    glm::vec2 size;
  };
  const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}, 60, {1280, 720}},
                        {{1.5f, 1.6f, 1.3f}, {14, 0, 0}, 65, {1280, 720}},
                        {{-3, 2, 5}, {-30, 135, 10}, 90, {800, 600}},
                        {{0, 0, 0}, {0, 270, 0}, 40, {720, 1280}}};
  const glm::vec2 pixels[] = {{0, 0}, {640, 360}, {1279, 719}, {100, 650}, {400, 20}};
  for (const Pose& p : poses) {
    obj->transform().SetPosition(p.pos);
    obj->transform().SetEulerAngles(p.euler);
    cam->fieldOfView = p.fov;
    cam->pixelSize = p.size;
    for (glm::vec2 px : pixels) {
      // The pixels are written for 1280x720 and scaled to the pose's size: {640, 360} becomes
      // {400, 300} at 800x600.
      glm::vec2 in = px * p.size / glm::vec2(1280, 720);
      auto ray = cam->ScreenPointToRay(in);
      EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
      // Points at three depths on one ray must all land on the same pixel.
      for (float d : {0.5f, 3.f, 40.f}) {
        glm::vec3 s = cam->WorldToScreenPoint(ray.GetPoint(d));
        EXPECT_NEAR(s.x, in.x, 0.02f) << "fov " << p.fov << " d " << d;
        EXPECT_NEAR(s.y, in.y, 0.02f);
        EXPECT_GT(s.z, 0.f);
      }
    }
  }
}

TEST_F(CameraMath, ScreenAxesFollowTheTransform) {
  obj->transform().SetPosition({2, 1, -4});
  obj->transform().SetEulerAngles({0, 90, 0});  // looking along +X
  auto centre = cam->ScreenPointToRay({640, 360});
  EXPECT_NEAR(glm::distance(centre.direction, glm::vec3(1, 0, 0)), 0.f, 1e-5f);
  const auto& t = obj->transform();
  // Five units ahead keeps the one-unit offsets below well in front of the camera.
  glm::vec3 ahead = t.position() + t.forward() * 5.f;
  glm::vec3 onRight = cam->WorldToScreenPoint(ahead + t.right());
  glm::vec3 above = cam->WorldToScreenPoint(ahead + t.up());
  glm::vec3 behind = cam->WorldToScreenPoint(t.position() - t.forward());
  EXPECT_GT(onRight.x, 640.f);
  EXPECT_NEAR(onRight.y, 360.f, 1e-3f);
  EXPECT_LT(above.y, 360.f) << "y grows downwards, like the UI";
  EXPECT_LT(behind.z, 0.f);
  // The matrices the renderer uses agree with the pixel math.
  glm::vec4 clip = cam->ViewProjection() * glm::vec4(ahead + t.right(), 1.f);
  // Dividing by w gives -1..1 across the screen, so 0 maps to 640 and 1 to 1280.
  float px = (clip.x / clip.w * 0.5f + 0.5f) * 1280.f;
  EXPECT_NEAR(px, onRight.x, 0.05f);
}

TEST_F(CameraMath, MainFollowsTheFirstLiveCamera) {
  // The pointer is static, so clearing it first means that only loading the scene can set it.
  Camera::main = nullptr;
  rt.RegisterScene("one", [](engine::Scene& s) { s.CreateObject("Main Camera")->AddComponent<Camera>(); });
  ASSERT_TRUE(rt.LoadScene("one"));
  ASSERT_NE(Camera::main, nullptr);
  // The fixture's own camera still exists here, yet main must become null and not fall back to it.
  Camera::main->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main, nullptr);
  rt.Shutdown();
}

}  // namespace
