#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPointer.h"

#include <emscripten.h>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/web/WebPage.h"

namespace eng {
namespace {

enum Kind { Mouse = 0, Finger = 1 };
enum Phase { Down = 0, Move = 1, Up = 2, Cancel = 3 };

// The finger being followed (-1: none).
long g_finger = -1;

// CSS pixels from the canvas's top-left corner to drawing-buffer pixels from its bottom-left corner.
glm::vec2 ToPixels(double x, double y) {
    const float sx = Screen::WindowWidth() > 0 ? static_cast<float>(Screen::Width()) / Screen::WindowWidth() : 1.f;
    const float sy = Screen::WindowHeight() > 0 ? static_cast<float>(Screen::Height()) / Screen::WindowHeight() : 1.f;
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::Height()) - static_cast<float>(y) * sy};
}

// The page's listeners. Mouse moves are sent whether a button is held or not (Input records the held ones); the
// left button's presses and releases also come from moves when it is pressed while another button is held. Touch
// and pen go to the finger handling. Pointer capture keeps a drag's events coming when it leaves the canvas.
// The JavaScript inside EM_JS is not C++: clang-format would break "===" apart.
// clang-format off
EM_JS(void, eng_pointer_install, (const char* selector), {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    var leftHeld = false;
    function send(kind, e, phase, from) {
        var r = canvas.getBoundingClientRect();
        _eng_web_pointer(kind, e.pointerId | 0, phase, from.clientX - r.left, from.clientY - r.top);
    }
    function samples(e) {
        var list = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : null;
        return list && list.length ? list : [e];
    }
    function takeFocus() {
        // Inside another page's frame the keys only reach this page once it has the focus; the press gives it.
        try { if (document.activeElement !== canvas) canvas.focus({preventScroll: true}); } catch (err) {}
        try { window.focus(); } catch (err) {}
    }
    canvas.addEventListener('pointerdown', function(e) {
        takeFocus();
        if (e.pointerType === 'mouse') {
            if (e.button !== 0) return;
            leftHeld = true;
            send(0, e, 0, e);
        } else {
            send(1, e, 0, e);
        }
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
    });
    window.addEventListener('pointermove', function(e) {
        var kind = e.pointerType === 'mouse' ? 0 : 1;
        var list = samples(e);
        for (var i = 0; i < list.length; i++) send(kind, e, 1, list[i]);
        if (kind === 0 && e.button === 0) {
            var held = (e.buttons & 1) !== 0;
            if (held !== leftHeld) {
                leftHeld = held;
                if (held) takeFocus();
                send(0, e, held ? 0 : 2, e);
            }
        }
    });
    function end(e, phase) {
        if (e.pointerType === 'mouse') {
            if (e.button !== 0 && phase !== 3) return;
            if (!leftHeld) return;
            leftHeld = false;
            send(0, e, 2, e);
        } else {
            send(1, e, phase, e);
        }
    }
    window.addEventListener('pointerup', function(e) { end(e, 2); });
    window.addEventListener('pointercancel', function(e) { end(e, 3); });
    // No scrolling, zooming or emulated mouse events from swipes, for browsers that ignore touch-action.
    var stop = function(e) { if (e.cancelable) e.preventDefault(); };
    canvas.addEventListener('touchstart', stop, {passive: false});
    canvas.addEventListener('touchmove', stop, {passive: false});
    canvas.addEventListener('touchend', stop, {passive: false});
});
// clang-format on

}  // namespace

void WebPointer::Install(const char* canvasSelector) {
    g_finger = -1;
    eng_pointer_install(canvasSelector);
}

}  // namespace eng

// Called by the page's listeners, inside the browser's event, so a press may start the sound.
extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_pointer(int kind, int id, int phase, double x, double y) {
    using namespace eng;
    const glm::vec2 at = ToPixels(x, y);
    if (kind == Mouse) {
        Input::SetMousePosition(at);
        if (phase == Down) {
            // A mouse press is a user activation: the sound may start now.
            WebPage::UnlockAudio();
            Input::SetMouseButton(0, true);
        } else if (phase == Up) {
            Input::SetMouseButton(0, false);
        }
        return;
    }
    switch (phase) {
        case Down:
            if (g_finger < 0) {
                g_finger = id;
                Input::TouchDown(id, at);
            }
            break;
        case Move:
            if (id == g_finger) Input::TouchMove(id, at);
            break;
        default:
            if (id == g_finger) {
                Input::TouchUp(id, at, phase == Cancel);
                g_finger = -1;
            }
            // A touch's end is a user activation (its start is not), so it may start the sound.
            if (phase == Up) WebPage::UnlockAudio();
            break;
    }
}
#endif
