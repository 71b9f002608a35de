#pragma once
// WebGLBridge: the four log forms through which the self-check routines report, so that a log reader outside the
// program finds their progress, markers, status and results by prefix.
#include <string>

namespace trw {

class WebGLBridge {
public:
    // "TRWSELFTEST-RESULTS-BEGIN\n" + s + "\nTRWSELFTEST-RESULTS-END", as one log entry.
    static void WriteResults(const std::string& s);
    // "TRWSELFTEST " + s
    static void Log(const std::string& s);
    // "TRWMARKER " + s
    static void WriteMarker(const std::string& s);
    // "TRWSTATUS " + s
    static void WriteStatus(const std::string& s);
};

}  // namespace trw
