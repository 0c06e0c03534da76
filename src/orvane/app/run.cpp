#include "orvane/app/run.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/app/options.hpp"

namespace orvane {

orv_core::Result<void> run() {
    ORV_TRY(const Options opts, options());

    // The steps after the command line and the data root are not built yet. The program
    // says which one it stopped at instead of pretending to run.
    if (opts.prepare_music) {
        return orv_core::Error{orv_core::format(
            "The music pack cannot be prepared in {} yet: rendering the songs of the game files is not built.",
            orv_core::files::path_text(opts.root))};
    }
    return orv_core::Error{orv_core::format(
        "The game cannot start yet: the inspection of the game files in {} and the content cache are not built.",
        orv_core::files::path_text(opts.game))};
}

}  // namespace orvane
