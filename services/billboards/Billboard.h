#pragma once
// A billboard in the world: a flat face that shows one creative of the ad layer at a time and
// counts an impression when the face has been viewable (Viewability.h) for one continuous
// second. The face lies in its object's local XY plane, `size` metres across, and is read from
// the object's -Z side (as a WorldText is). The scene builder makes the face's mesh, its
// material and the title's text and hands them over; this component owns none of them.
//
// Each frame, late (after the camera has moved), it measures the face against Camera::main and
// the physics world, its rays' answers cached for 100 ms (Viewability.h), until its creative
// is counted. Its creative changes `holdAfterImpression` seconds after a counted
// impression, or after `maxCreativeSeconds` without one; a load that brought nothing is tried
// again after `retrySeconds`. Times are real seconds: the clock stopping for a panel does not
// stop the screen. While a full-screen ad covers the world nothing on it is viewable.
//
// The picture goes to engine/ui's run-time pictures under pictureName(), which the renderer
// uploads as the material's texture; headless, the pixels are made and never uploaded.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/Layers.h"
#include "services/ads/BillboardAds.h"
#include "services/billboards/Viewability.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Material;
namespace render {
class WorldText;
}
}  // namespace engine

namespace services::billboards {

class Billboard : public engine::Component {
 public:
  std::string placement = "billboard";  // the impression's placement, and the picture's name
  std::string unit = "house_billboard";  // the ad unit its creatives are asked for
  glm::vec2 size{2.f, 1.125f};            // metres
  int pictureWidth = 512;                 // pixels; the height follows the face's shape
  double holdAfterImpression = 5;
  double maxCreativeSeconds = 60;
  double retrySeconds = 10;
  float titleHeight = 0.14f;  // metres, at most: a long title is drawn smaller to fit the face
  engine::physics::LayerMask occluders = game::layers::kRayMask;
  engine::Material* material = nullptr;        // the face's; its texture becomes the picture
  engine::render::WorldText* title = nullptr;  // the creative's title over the picture; may be null

  engine::Link<ads::IBillboardAds> ads{this, "ads"};

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  Panel panel() const;
  std::string pictureName() const { return "billboard:" + placement; }
  const std::optional<ads::BillboardCreative>& creative() const { return creative_; }
  const Sighting& lastSighting() const { return sighting_; }
  const ViewClock& clock() const { return clock_; }
  int impressions() const { return impressions_; }
  int creativesShown() const { return shown_; }

 private:
  void Request();
  void Show(ads::BillboardLoad load);

  std::optional<ads::BillboardCreative> creative_;
  Sighting sighting_;
  RayCache rays_;
  ViewClock clock_;
  bool loading_ = false;
  bool saidNoAds_ = false;
  double showingFor_ = 0;  // seconds the current creative has been up
  double countedAt_ = -1;  // showingFor_ at its impression; < 0: not counted
  double retryIn_ = -1;    // seconds until a failed load is tried again; < 0: none due
  int impressions_ = 0;
  int shown_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // a load may answer after we are gone
};

}  // namespace services::billboards
