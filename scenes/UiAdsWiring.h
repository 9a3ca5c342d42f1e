#pragma once
// The HUD buttons that ask for a forced ad on their way (services::UiAdsManager's handlers).
namespace engine {
class Scene;
}

namespace scenes {

// After every panel is built.
void WireUiAds(engine::Scene& scene);

}  // namespace scenes
