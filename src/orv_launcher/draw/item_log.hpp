// Where a frame's interactive items and texts were drawn, by name, for scripted input and
// its checks: the headless tests move the pointer to an item found here and read what the
// pages wrote. Names are an item's visible text or identifier, or a text itself, behind
// the names of the scopes it was drawn in ("Window size/scale/5x"). Nothing is recorded,
// and no name is built, unless a log is installed; the launcher itself never installs one.
#pragma once

#include "orv_launcher/draw/rect.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv_launcher::item_log {

struct Item {
    std::string name;
    draw::Rect rect;
    bool text = false;  // a text drawn, not an interactive item
    draw::Rect visible;  // the part of its window shown (a scrolled area shows a part)
};
using Log = std::vector<Item>;

// Records into `log` from now on (none: off). Window thread only.
void install(Log* log);
bool active();

// Records the toolkit's last item under the name (within the open scopes).
void note(std::string_view name);
// Records a text drawn in the rectangle.
void note_text(std::string_view text, const draw::Rect& rect);

// A name prefix for the items noted while it lives.
class Scope {
public:
    explicit Scope(std::string_view name);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool pushed_ = false;
};

}  // namespace orv_launcher::item_log
