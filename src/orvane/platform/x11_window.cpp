#include "orvane/platform/x11_window.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/platform/x11_keys.hpp"

#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace orvane::platform {
namespace {

using orv_core::Error;
using orv_core::Result;

// Xlib reports protocol errors through one handler for the whole process; its default
// ends the process. This one notes the error for the request that is waiting for it.
int g_x_error = 0;

int note_x_error(Display*, XErrorEvent* event) {
    g_x_error = event->error_code;
    return 0;
}

std::string x_error_text(Display* display, int code) {
    std::array<char, 256> text{};
    XGetErrorText(display, code, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// Waits up to `timeout` for the connection to have input; false when none came.
bool wait_for_events(Display* display, std::chrono::milliseconds timeout) {
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(timeout.count())) > 0;
}

constexpr std::size_t kKeyCount = input::kNamedKeys;

}  // namespace

struct X11Window::State {
    Display* display = nullptr;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    ::Window window = 0;
    GC gc = nullptr;
    Atom delete_atom = 0;
    Cursor arrow = 0;
    Cursor blank = 0;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shm_attached = false;
    bool try_shm = true;
    std::uint32_t* pixels = nullptr;  // the image's memory when not shared
    std::size_t image_width = 0, image_height = 0;
    std::size_t width = 0, height = 0;
    bool open = true;
    InputState input;
    std::array<bool, kKeyCount> down{};
    bool left_down = false, right_down = false;  // the buttons as the last events left them
    std::optional<Pacer> pacer;

    ~State() {
        drop_image();
        if (display) {
            if (arrow) XFreeCursor(display, arrow);
            if (blank) XFreeCursor(display, blank);
            if (gc) XFreeGC(display, gc);
            if (window) XDestroyWindow(display, window);
            if (colormap) XFreeColormap(display, colormap);
            XCloseDisplay(display);
        }
    }

    void drop_image() {
        if (!image) return;
        if (shm_attached) {
            XShmDetach(display, &shm);
            XSync(display, False);
            shmdt(shm.shmaddr);
            shm_attached = false;
        }
        image->data = nullptr;  // the memory is freed here, not by Xlib
        XDestroyImage(image);
        image = nullptr;
        std::free(pixels);
        pixels = nullptr;
        image_width = image_height = 0;
    }

    bool make_shared_image(std::size_t w, std::size_t h) {
        if (!try_shm || !XShmQueryExtension(display)) return false;
        // Shared memory is read as it lies, so the server must read words in this machine's order.
        const int host_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        if (ImageByteOrder(display) != host_order) return false;
        image = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &shm, static_cast<unsigned>(w),
                                static_cast<unsigned>(h));
        if (!image) return false;
        if (image->bits_per_pixel != 32 || static_cast<std::size_t>(image->bytes_per_line) != w * 4) {
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        shm.shmid = shmget(IPC_PRIVATE, w * h * 4, IPC_CREAT | 0600);
        if (shm.shmid < 0) {
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(shm.shmid, IPC_RMID, nullptr);
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        // The segment's pages are made in one call rather than one fault at a time as the
        // first frame is copied in (a fault costs microseconds in a virtual machine, and a
        // full-screen image has thousands of pages). A system without the call skips it.
        ::madvise(shm.shmaddr, w * h * 4, MADV_POPULATE_WRITE);
        shm.readOnly = False;
        image->data = shm.shmaddr;
        g_x_error = 0;
        const bool attached = XShmAttach(display, &shm) && (XSync(display, False), g_x_error == 0);
        // Marked for removal at once: the segment goes away with the last detach, even
        // when the program ends without closing the window.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (!attached) {
            g_x_error = 0;
            shmdt(shm.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        shm_attached = true;
        return true;
    }

    bool make_plain_image(std::size_t w, std::size_t h) {
        pixels = static_cast<std::uint32_t*>(std::calloc(w * h, 4));
        if (!pixels) return false;
        image = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels),
                             static_cast<unsigned>(w), static_cast<unsigned>(h), 32, static_cast<int>(w * 4));
        if (!image) {
            std::free(pixels);
            pixels = nullptr;
            return false;
        }
        // Xlib converts to the server's byte order when it sends the image.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        return true;
    }

    Result<void> ensure_image(std::size_t w, std::size_t h) {
        if (image && image_width == w && image_height == h) return {};
        drop_image();
        if (!make_shared_image(w, h)) {
            try_shm = false;
            if (!make_plain_image(w, h)) return Error{orv_core::format("cannot make a {}x{} image", w, h)};
        }
        image_width = w;
        image_height = h;
        return {};
    }

    std::uint32_t* image_words() { return reinterpret_cast<std::uint32_t*>(image->data); }

    void set_key(unsigned keycode, bool press, std::array<bool, kKeyCount>& pressed,
                 std::array<bool, kKeyCount>& repeated) {
        const KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
        // Keys without a name never reach a frame: a recording must read back.
        const auto key = x11::key_for_keysym(sym);
        if (!key) return;
        const auto k = static_cast<std::size_t>(*key);
        if (!press) {
            down[k] = false;
            return;
        }
        if (!down[k]) pressed[k] = true;
        repeated[k] = true;
        down[k] = true;
    }

    void pump() {
        std::array<bool, kKeyCount> pressed{}, repeated{};
        // A button that went down since the last update counts as held at this one, also
        // when it came up again before it: a quick click (a touchpad's tap sends its press
        // and release together) would otherwise never be seen.
        bool left_went_down = false, right_went_down = false;
        float wheel_x = 0, wheel_y = 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case KeyPress:
                set_key(event.xkey.keycode, true, pressed, repeated);
                break;
            case KeyRelease: {
                // Without detectable auto-repeat, a repeat arrives as a release and a press
                // of the same key at the same time: the key stays down.
                if (XEventsQueued(display, QueuedAfterReading) > 0) {
                    XEvent next;
                    XPeekEvent(display, &next);
                    if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode &&
                        next.xkey.time == event.xkey.time)
                        break;
                }
                set_key(event.xkey.keycode, false, pressed, repeated);
                break;
            }
            case ButtonPress:
                input.mouse = std::pair{static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y)};
                switch (event.xbutton.button) {
                case Button1: left_down = left_went_down = true; break;
                case Button3: right_down = right_went_down = true; break;
                case Button4: wheel_y += 1; break;
                case Button5: wheel_y -= 1; break;
                case 6: wheel_x += 1; break;
                case 7: wheel_x -= 1; break;
                default: break;
                }
                break;
            case ButtonRelease:
                input.mouse = std::pair{static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y)};
                if (event.xbutton.button == Button1) left_down = false;
                if (event.xbutton.button == Button3) right_down = false;
                break;
            case MotionNotify:
                input.mouse = std::pair{static_cast<float>(event.xmotion.x), static_cast<float>(event.xmotion.y)};
                break;
            case EnterNotify:
                input.mouse = std::pair{static_cast<float>(event.xcrossing.x), static_cast<float>(event.xcrossing.y)};
                break;
            case ConfigureNotify:
                width = static_cast<std::size_t>(event.xconfigure.width);
                height = static_cast<std::size_t>(event.xconfigure.height);
                break;
            case FocusIn:
                input.active = true;
                break;
            case FocusOut:
                // The releases of keys and buttons go to the window that has the focus now:
                // forget them here, or they would stay held.
                input.active = false;
                down.fill(false);
                left_down = right_down = false;
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == delete_atom) open = false;
                break;
            case DestroyNotify:
                open = false;
                break;
            default:
                break;
            }
        }
        input.left = left_down || left_went_down;
        input.right = right_down || right_went_down;
        input.keys_down.clear();
        input.pressed.clear();
        input.pressed_repeat.clear();
        for (std::size_t k = 0; k < kKeyCount; ++k) {
            const auto key = static_cast<input::WindowKey>(k);
            if (down[k]) input.keys_down.push_back(key);
            if (pressed[k]) input.pressed.push_back(key);
            if (repeated[k]) input.pressed_repeat.push_back(key);
        }
        if (wheel_x != 0 || wheel_y != 0) {
            input.wheel = std::pair{wheel_x, wheel_y};
        } else {
            input.wheel.reset();
        }
    }
};

Result<std::unique_ptr<X11Window>> X11Window::open(const std::string& title, std::size_t width, std::size_t height,
                                                   const WindowOptions& options, Clock& clock) {
    if (width == 0 || height == 0 || width > 32767 || height > 32767)
        return Error{orv_core::format("a window of {}x{} pixels cannot be made", width, height)};
    XSetErrorHandler(note_x_error);
    auto s = std::make_unique<State>();
    // A busy server can refuse a connection now and accept it a moment later (seen under a
    // heavily loaded virtual server): a few tries, about 0.75 s in all, before giving up.
    s->display = XOpenDisplay(nullptr);
    for (int wait_ms = 50; !s->display && wait_ms <= 400; wait_ms *= 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        s->display = XOpenDisplay(nullptr);
    }
    if (!s->display) return Error{orv_core::format("cannot connect to the X display {}", XDisplayName(nullptr))};
    Display* d = s->display;
    const int screen = DefaultScreen(d);
    const ::Window root = RootWindow(d, screen);

    XVisualInfo info{};
    if (!XMatchVisualInfo(d, screen, 24, TrueColor, &info) || info.red_mask != 0xFF0000 ||
        info.green_mask != 0xFF00 || info.blue_mask != 0xFF)
        return Error{"the X display has no 24-bit true-colour visual"};
    s->visual = info.visual;
    s->colormap = XCreateColormap(d, root, s->visual, AllocNone);

    XSetWindowAttributes attributes{};
    attributes.colormap = s->colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | StructureNotifyMask | FocusChangeMask | ExposureMask;
    s->window = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 24,
                              InputOutput, s->visual, CWColormap | CWBorderPixel | CWBackPixel | CWEventMask,
                              &attributes);
    if (!s->window) return Error{"the X server refused to create the window"};
    s->width = width;
    s->height = height;

    XStoreName(d, s->window, title.c_str());
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, s->window, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XClassHint class_hint{const_cast<char*>("orvane"), const_cast<char*>("orvane")};
    XSetClassHint(d, s->window, &class_hint);
    s->delete_atom = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, s->window, &s->delete_atom, 1);

    XSizeHints hints{};
    if (!options.resizable) {
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = static_cast<int>(width);
        hints.min_height = hints.max_height = static_cast<int>(height);
    }
    XSetWMNormalHints(d, s->window, &hints);

    if (options.no_decoration || options.borderless) {
        // The Motif hints, which window managers read for "no frame and no title bar".
        const long motif[5] = {2 /* decorations field set */, 0, 0 /* no decorations */, 0, 0};
        const Atom motif_atom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
        XChangeProperty(d, s->window, motif_atom, motif_atom, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    }
    if (options.topmost) {
        const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
        const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(d, s->window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&above), 1);
    }

    s->gc = XCreateGC(d, s->window, 0, nullptr);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);

    if (XcursorImage* blank = XcursorImageCreate(1, 1)) {
        blank->xhot = blank->yhot = 0;
        blank->pixels[0] = 0;
        s->blank = XcursorImageLoadCursor(d, blank);
        XcursorImageDestroy(blank);
    }
    s->arrow = XcursorLibraryLoadCursor(d, "left_ptr");

    XMapWindow(d, s->window);
    XFlush(d);
    // Drawing before the window is mapped is lost; a window manager may take a moment.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (XEvent event; !XCheckTypedWindowEvent(d, s->window, MapNotify, &event);) {
        if (std::chrono::steady_clock::now() >= give_up) break;
        wait_for_events(d, std::chrono::milliseconds(20));
    }
    if (g_x_error != 0) {
        const std::string text = x_error_text(d, g_x_error);
        g_x_error = 0;
        return Error{text};
    }
    s->pacer.emplace(clock);
    s->pump();
    return std::unique_ptr<X11Window>(new X11Window(std::move(s)));
}

X11Window::X11Window(std::unique_ptr<State> state) : s_(std::move(state)) {}
X11Window::~X11Window() = default;

std::size_t X11Window::width() const { return s_->width; }
std::size_t X11Window::height() const { return s_->height; }
bool X11Window::is_open() const { return s_->open; }
const InputState& X11Window::input() const { return s_->input; }
unsigned long X11Window::native_id() const { return s_->window; }
bool X11Window::uses_shared_memory() const { return s_->shm_attached; }

Result<void> X11Window::update(std::span<const std::uint32_t> pixels, std::size_t width, std::size_t height,
                               std::size_t stride) {
    if (stride < width || (height > 0 && pixels.size() < (height - 1) * stride + width))
        return Error{"the buffer is smaller than its size"};
    const std::size_t w = s_->width, h = s_->height;
    if (w > 0 && h > 0) {
        ORV_TRY_VOID(s_->ensure_image(w, h));
        std::uint32_t* out = s_->image_words();
        if (width == w && height == h) {
            for (std::size_t y = 0; y < h; ++y) std::memcpy(out + y * w, pixels.data() + y * stride, w * 4);
        } else if (width == 0 || height == 0) {
            std::memset(out, 0, w * h * 4);
        } else {
            // A buffer of another size is stretched over the whole window.
            for (std::size_t y = 0; y < h; ++y) {
                const std::uint32_t* row = pixels.data() + (y * height / h) * stride;
                for (std::size_t x = 0; x < w; ++x) out[y * w + x] = row[x * width / w];
            }
        }
        g_x_error = 0;
        const unsigned uw = static_cast<unsigned>(w), uh = static_cast<unsigned>(h);
        if (s_->shm_attached) {
            XShmPutImage(s_->display, s_->window, s_->gc, s_->image, 0, 0, 0, 0, uw, uh, False);
        } else {
            XPutImage(s_->display, s_->window, s_->gc, s_->image, 0, 0, 0, 0, uw, uh);
        }
        // Waits until the server has drawn the image, so that the shared memory may be
        // written again, and collects any error of the request.
        XSync(s_->display, False);
        if (g_x_error != 0) {
            const std::string text = x_error_text(s_->display, g_x_error);
            g_x_error = 0;
            return Error{text};
        }
    }
    s_->pacer->wait();
    s_->pump();
    return {};
}

Result<std::vector<std::uint32_t>> X11Window::read_back() const {
    const std::size_t w = s_->width, h = s_->height;
    if (w == 0 || h == 0) return std::vector<std::uint32_t>{};
    g_x_error = 0;
    XImage* image = XGetImage(s_->display, s_->window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) {
        const std::string text = g_x_error != 0 ? x_error_text(s_->display, g_x_error) : "no image came back";
        g_x_error = 0;
        return Error{orv_core::format("cannot read the window's pixels: {}", text)};
    }
    std::vector<std::uint32_t> words(w * h);
    const int host_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == host_order && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (std::size_t y = 0; y < h; ++y) {
        std::uint32_t* out = words.data() + y * w;
        if (plain) {
            std::memcpy(out, image->data + y * static_cast<std::size_t>(image->bytes_per_line), w * 4);
            for (std::size_t x = 0; x < w; ++x) out[x] &= 0xFFFFFF;
        } else {
            for (std::size_t x = 0; x < w; ++x)
                out[x] = static_cast<std::uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y))) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return words;
}

void X11Window::set_cursor_visible(bool visible) {
    if (visible) {
        if (s_->arrow) {
            XDefineCursor(s_->display, s_->window, s_->arrow);
        } else {
            XUndefineCursor(s_->display, s_->window);
        }
    } else if (s_->blank) {
        XDefineCursor(s_->display, s_->window, s_->blank);
    }
    XFlush(s_->display);
}

void X11Window::move_to(int x, int y) {
    XMoveWindow(s_->display, s_->window, x, y);
    XFlush(s_->display);
}

}  // namespace orvane::platform
