#pragma once
// The two currencies: money (the everyday one, "CurrentMoney") and dollars (the scarce one,
// "CurrentDollar"). Shows both on the HUD, plays the earn animation, refuses a spend the balance
// cannot cover (and opens the matching alert), and saves each balance at every change.
// One per gameplay scene: a later CurrencyManager destroys its own object.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/state/AnimMoney.h"

#include <functional>

namespace game {

class CurrencyManager : public engine::Component, public IDollarWallet {
 public:
  static inline CurrencyManager* Instance = nullptr;

  int currentMoney = 50;
  int currentDollar = 0;
  engine::ui::Text* moneyText = nullptr;   // scene
  engine::ui::Text* DollarText = nullptr;  // scene
  engine::GameObject* alert = nullptr;        // scene: money does not cover a spend
  engine::GameObject* alertDollar = nullptr;  // scene: dollars do not cover a spend
  AnimMoney* anim = nullptr;                  // scene
  AnimMoney* animDollar = nullptr;            // scene
  engine::ui::Text* moneyTxt2 = nullptr;      // scene: the cups-game screen's label
  AnimMoney* anim2 = nullptr;                 // scene
  int recentAddMoney = 0;
  // This run's money in and out (every add and every spend), for the run's stats.
  int moneyEarned = 0;
  int moneySpent = 0;
  int recentAddDollar = 0;

  // Links (see game/Links.h).
  engine::Link<IHudAds> hud{this, "hud"};
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IRewardedAds> rewardedAds{this, "rewardedAds"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  void AddMoney(int amount);
  void AddMoneyNoUi(int amount);
  void AddDollar(int amount);
  void AddDollarNoUi(int amount);
  bool TrySpendMoney(int amount);
  bool TrySpendDollar(int amount) override;
  void UpdateMoneyUI();
  void UpdateDollarUi();
  void UpdateEarnMoneyUI(std::function<void()> act = {});
  void UpdateEarnMoneyUI2(std::function<void()> act = {});
  void UpdateEarnDollarUI(std::function<void()> act = {});
  void OnStartPlaying();
  int GetCurrentMoney() const { return currentMoney; }
  void RWWater();
  void RWDollar();
  void Hack();

 private:
  void Count(int amount);
  bool Refuse(engine::GameObject* alertPanel);
  void WriteMoneyTxt2();
};

}  // namespace game
