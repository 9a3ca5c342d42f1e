#pragma once
// Opening an address in the desktop's handler (the browser, the store). Only http:, https: and
// market: addresses are accepted; anything else is logged and refused. The handler is started
// as `xdg-open ADDRESS` from an argument vector with posix_spawnp, never through a shell, so no
// character of the address is ever interpreted. Until a program allows it (a windowed run), an
// accepted address is only logged ("open address: ..."): headless runs and tests never start
// a process. Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

// True for an address this module will hand on: an http://, https:// or market:// address (the
// scheme in any case) of at most 2048 characters with no spaces or control characters.
bool IsOpenableAddress(std::string_view address);
// The handler's argument vector for `address`; empty when the address is refused.
std::vector<std::string> OpenUrlArgv(std::string_view address);
// Whether OpenURL starts the handler (false at start: log only).
void AllowOpeningAddresses(bool allow);
// True when the address was accepted (and, when allowed, the handler was started).
bool OpenURL(std::string_view address);

}  // namespace engine::platform
