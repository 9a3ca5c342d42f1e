/*
 * Passes fifteen of the Links.h interfaces to UC_LINK_TARGET, one use each; ILunchGoer, IDoor,
 * IUsable and IBuyable are in that header but have no entry here.
 */
#include "game/Links.h"

#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::IGuard)
UC_LINK_TARGET(game::IFlower)
UC_LINK_TARGET(game::IBagRoom)
UC_LINK_TARGET(game::ISoundFx)
UC_LINK_TARGET(game::IStrikeFx)
UC_LINK_TARGET(game::IVolumeSink)
UC_LINK_TARGET(game::IToolHolder)
UC_LINK_TARGET(game::IHudAds)
UC_LINK_TARGET(game::IStoreReview)
UC_LINK_TARGET(game::IRewardedAds)
UC_LINK_TARGET(game::IAds)
UC_LINK_TARGET(game::IRemoteStartup)
UC_LINK_TARGET(game::IAnalytics)
UC_LINK_TARGET(game::IDollarWallet)
UC_LINK_TARGET(game::ISaleOffer)
