#pragma once
// Events for whatever hosts the game. On the web the page (web/page/page.js) dispatches each as a DOM event that a
// portal's wrapper can listen to (named after the page's application); a desktop window has nobody to tell, so
// there they go nowhere.
#include <string>

namespace eng {

class HostEvents {
public:
    // name: a short lower-case word ("gamestart", "pause", ...); detailJson: one JSON object, "{}" when empty.
    static void Send(const char* name, const std::string& detailJson = "{}");
};

}  // namespace eng
