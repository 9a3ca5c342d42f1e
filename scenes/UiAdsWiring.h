#pragma once
// The HUD buttons that ask for a forced ad on their way (services::UiAdsManager's handlers).
namespace engine {
class Scene;
}

namespace scenes {

class Hud;
void WireUiAds(engine::Scene& scene, const Hud& hud);

}  // namespace scenes
