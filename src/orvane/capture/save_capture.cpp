// --capture-save: a save's round trip through the file, pictured and reported.
#include "orvane/capture/captures.hpp"

#include "orvane/capture/shots.hpp"

namespace orvane {

orv_core::Result<void> write_save_capture(const std::filesystem::path& folder, const orv_content::VerifiedCache& cache,
                                          std::ostream& log) {
    ORV_TRY_VOID(make_capture_folder(folder));
    (void)cache, (void)log;
    return orv_core::Error{"Save capture: the navigator's restore is not built yet."};
}

}  // namespace orvane
