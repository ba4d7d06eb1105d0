#pragma once
// Internet connection and component checks, as the report server and the merge monitor ask them.
// On this platform there is no dial-up and no embedded browser or word-processor component.

namespace orv::shared {

// True when the machine has a default route (a connection to the outside).
bool IsInternetConnected();
// There is no automatic dial-up here: false whether connected or not (nothing was dialled).
bool DialInternet();
// Nothing to hang up.
void HangUpInternet();
// No embedded browser component on this platform: false.
bool HasWebBrowserControl();
// No word-processor automation server on this platform: false.
bool IsWordAvailable();

}  // namespace orv::shared
