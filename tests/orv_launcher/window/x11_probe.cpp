/*
 * Drives an X display through its own client connection: it fakes pointer, wheel and key input
 * through XTest, and finds, locates and asks to close windows by plain Xlib requests. Everything
 * uses the one connection opened in the constructor, so check ok() before any other call. A window
 * id from find_window is what origin and request_close take. The search also swaps Xlib's
 * process-wide error handler while it runs, with its state in two file globals, so searches must
 * not overlap.
 */
#include "x11_probe.hpp"

#include <X11/Xlib.h>

#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace orv_launcher::testing {
namespace {

std::optional<long> window_pid(Display* d, Window w) {
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 1 counts 32-bit units. A window without the property still gives Success, but
    // with type None, which the check below turns into no pid.
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<long> pid;
    // Xlib hands over format 32 items as C longs, even where a long has 64 bits, hence the cast to
    // long rather than to a 32-bit type.
    if (data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    if (data != nullptr) XFree(data);
    return pid;
}

std::string window_title(Display* d, Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(d, w, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

// A window that the tree query lists may be gone by the time it is asked for its title or
// process (another window closing meanwhile): that BadWindow is the probe's to ignore. Any
// other error, and every error of another connection, goes to the handler set before.
Display* g_searching = nullptr;
XErrorHandler g_previous = nullptr;

int ignore_vanished_windows(Display* d, XErrorEvent* e) {
    if (d == g_searching && e->error_code == BadWindow) return 0;
    return g_previous != nullptr ? g_previous(d, e) : 0;
}

}  // namespace

X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {}

X11Probe::~X11Probe() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

void X11Probe::move_pointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    // XSync returns once the server has processed the request, so the motion comes before whatever
    // the caller does next.
    XSync(display_, False);
}

void X11Probe::press(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void X11Probe::wheel(bool down) {
    // Core X reports wheel steps as clicks of button 4 (up) and 5 (down).
    const unsigned int button = down ? 5 : 4;
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

void X11Probe::tap_key(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

std::pair<int, int> X11Probe::origin(unsigned long window) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

std::optional<unsigned long> X11Probe::find_window(int pid, const std::string& title, std::chrono::seconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    g_searching = display_;
    g_previous = XSetErrorHandler(ignore_vanished_windows);
    // Puts the previous handler back on both ways out, found or timed out.
    struct Restore {
        ~Restore() {
            XSetErrorHandler(g_previous);
            g_searching = nullptr;
        }
    } restore;
    while (std::chrono::steady_clock::now() < until) {
        Window root_return = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::optional<Window> found;
        // Looks only at the root's direct children, where a top-level window sits unless a window
        // manager reparents it.
        if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i)
                if (window_pid(display_, children[i]) == pid && window_title(display_, children[i]) == title)
                    found = children[i];
            if (children != nullptr) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

void X11Probe::request_close(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, which then
    // decides itself how to close.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

}  // namespace orv_launcher::testing
