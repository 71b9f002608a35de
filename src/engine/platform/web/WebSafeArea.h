#pragma once
// The page's safe area: how far a phone's notch, rounded corners and home bar reach into the page, from the
// browser's env(safe-area-inset-*) (the page's viewport must say viewport-fit=cover for them to be non-zero).
// A page that frames the game, or a test, can set them itself with the CSS properties --safe-area-top, -right,
// -bottom and -left on the document's root (lengths such as 47px), which take the place of the browser's.
#include "engine/core/Screen.h"

namespace eng {

class WebSafeArea {
public:
    // The insets in CSS pixels, read from the page's style (a hidden element padded by them).
    static SafeInsets ReadCssPixels();
};

}  // namespace eng
