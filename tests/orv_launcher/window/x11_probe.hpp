// The display as the window tests see it from outside: a second X connection that moves
// and presses the pointer through XTest and finds and closes another process's window.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

// Xlib's own names (None, Status, ...) are macros that break other headers: kept out.
struct _XDisplay;

namespace orv_launcher::testing {

class X11Probe {
public:
    X11Probe();
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool ok() const { return display_ != nullptr; }

    // The pointer to a point of the screen.
    void move_pointer(int x, int y);
    void press(bool down);
    // One step of the wheel, down (towards later content) or up.
    void wheel(bool down);
    // A key of this symbol (an X key symbol such as XK_c) pressed and released.
    void tap_key(unsigned long keysym);
    // Where a window's top-left corner is on the screen.
    std::pair<int, int> origin(unsigned long window);

    // The top-level window of process `pid` whose title is `title`, waiting up to `timeout`.
    std::optional<unsigned long> find_window(int pid, const std::string& title, std::chrono::seconds timeout);
    // Asks the window to close as a window manager does: WM_PROTOCOLS with WM_DELETE_WINDOW.
    void request_close(unsigned long window);

private:
    _XDisplay* display_;
};

}  // namespace orv_launcher::testing
