/*
 * Applies UC_LINK_TARGET to IBillboardAds; the interface has no other code here.
 */
#include "services/ads/BillboardAds.h"

#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(services::ads::IBillboardAds)
