/*
 * Returns a freshly filled eng::AppInfo by value, so each caller has its own copy.
 */
#include "game/GameIdentity.h"

namespace trw {

eng::AppInfo GameIdentity() {
    eng::AppInfo info;
    info.Title = "Tarrowick";
    info.DataFolderName = "tarrowick";
    info.SettingsKeyPrefix = "TRW_";
    info.UserAgent = "Tarrowick";
    info.LogPrefix = "TRW ";
    return info;
}

}  // namespace trw
