/*
 * Measures the safe-area insets by letting the browser resolve them as the padding of a hidden
 * element, then writes the four computed values through the WebAssembly heap into a C++ array. The
 * element is made on the first read and reused while it stays in the page.
 */
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebSafeArea.h"

#include <emscripten.h>

namespace {

// The JavaScript inside EM_JS is not C++: clang-format would break "===" apart.
// clang-format off
EM_JS(void, eng_web_safe_insets, (float* out), {
    var probe = Module.safeAreaProbe;
    if (!probe || !probe.isConnected) {
        // Without a body the caller's zeros stand, and the next call tries again.
        if (!document.body) return;
        probe = document.createElement('div');
        probe.setAttribute('aria-hidden', 'true');
        var side = function(name) {
            return 'var(--safe-area-' + name + ', env(safe-area-inset-' + name + ', 0px))';
        };
        probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
                              'padding:' + side('top') + ' ' + side('right') + ' ' + side('bottom') + ' ' +
                              side('left');
        document.body.appendChild(probe);
        Module.safeAreaProbe = probe;
    }
    var style = getComputedStyle(probe);
    var px = function(v) {
        // Computed padding is text such as "47px", from which parseFloat takes 47; NaN and
        // negative values become 0.
        var n = parseFloat(v);
        return isFinite(n) && n > 0 ? n : 0;
    };
    HEAPF32[(out >> 2) + 0] = px(style.paddingLeft);
    HEAPF32[(out >> 2) + 1] = px(style.paddingTop);
    HEAPF32[(out >> 2) + 2] = px(style.paddingRight);
    HEAPF32[(out >> 2) + 3] = px(style.paddingBottom);
});
// clang-format on

}  // namespace

namespace eng {

SafeInsets WebSafeArea::ReadCssPixels() {
    float v[4] = {0.f, 0.f, 0.f, 0.f};
    eng_web_safe_insets(v);
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace eng
#endif
