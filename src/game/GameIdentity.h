#pragma once
// What the game tells the engine about itself (eng::AppInfo): its title, settings folder, the prefix of its keys
// in browser storage, its HTTP user agent and the prefix of the engine's log lines. The stored keys ("TRW_Best"
// ...) and the log lines that the checks read keep these exact values.
#include "engine/core/AppInfo.h"

namespace trw {

eng::AppInfo GameIdentity();

}  // namespace trw
