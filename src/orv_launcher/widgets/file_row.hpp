// The file row card of the Play page: an icon, a title and subtitle, a status with its icon
// (or the busy spinner) that may lead to details, and the Open and Browse... buttons. The
// row is described afresh every frame; drawing it is `App::file_row`.
#pragma once

#include "orv_launcher/draw/color.hpp"
#include "orv_launcher/draw/icons.hpp"

#include <filesystem>
#include <string>

namespace orv_launcher {

struct RowStatus {
    std::string text;
    draw::Color colour;
    bool busy = false;  // a spinning arc instead of the icon; the window keeps redrawing
    draw::Icon icon = draw::Icon::Ring;
    bool operator==(const RowStatus&) const = default;
};

struct FileRow {
    std::string title;
    std::string subtitle;
    std::filesystem::path folder;  // the folder the row refers to, as its bytes; empty when none
    std::string name;    // makes the identifiers of the row's interactive parts
    std::string prompt;  // the title of the folder dialog that "Browse..." opens
    RowStatus status;
    draw::Icon icon = draw::Icon::Disc;
    bool details = false;  // a click on the status asks for details
};

// What the user asked of a file row in this frame.
struct RowAction {
    enum class Kind : std::uint8_t { Nothing, Details, Browse };
    Kind kind = Kind::Nothing;
    std::filesystem::path folder;  // Browse: the row's folder, where the dialog starts
    bool operator==(const RowAction&) const = default;
};

}  // namespace orv_launcher
