/*
 * Makes the two ad-control interfaces known as link targets.
 */
#include "services/AdsControl.h"

#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(services::IAdsControl)
UC_LINK_TARGET(services::IAdsManager)
