/*
 * Passes each text unaltered to the engine's log at info level in a single call, so a text of
 * several lines stays together.
 */
#include "stats/WebGLBridge.h"

#include "engine/core/Log.h"

namespace trw {

void WebGLBridge::WriteResults(const std::string& s) {
    eng::Log::Info("TRWSELFTEST-RESULTS-BEGIN\n" + s + "\nTRWSELFTEST-RESULTS-END");
}
void WebGLBridge::Log(const std::string& s) {
    eng::Log::Info("TRWSELFTEST " + s);
}
void WebGLBridge::WriteMarker(const std::string& s) {
    eng::Log::Info("TRWMARKER " + s);
}
void WebGLBridge::WriteStatus(const std::string& s) {
    eng::Log::Info("TRWSTATUS " + s);
}

}  // namespace trw
