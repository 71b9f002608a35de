#pragma once
// The browser's pointer events (mouse, touch and pen alike) into Input, every one of them in order: each move the
// browser coalesced into one event (getCoalescedEvents, where the browser has it) is recorded on its own, so a fast
// flick keeps its whole path however slowly the page draws. The first press also takes the keyboard focus for the
// page, which a page inside another page's frame does not get by itself.
namespace eng {

class WebPointer {
public:
    // Listens on the canvas (the selector) and the window. Of several fingers only the first is followed.
    static void Install(const char* canvasSelector);
};

}  // namespace eng
