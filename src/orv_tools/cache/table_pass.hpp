// The table pass of the cache assembly: every table of the DOS executable that the
// recognised release's layouts place, decoded from one reading of the executable's bytes
// and pushed onto the asset list. It also puts together the payloads that gather the 466
// model slots (descriptors, records, ship statistics, collision index and stream) and
// counts the models that yielded geometry and command programs.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_core/base/result.hpp"
#include "orv_tools/installation/external.hpp"
#include "orv_tools/installation/report.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace orv_tools::cache {

// The layouts that every build needs.
struct RequiredLayouts {
    orv_convert::embedded::BitmapLayout bitmaps;
    orv_convert::embedded::FontLayout font;
    orv_convert::embedded::ModelLayout models;
};

struct ModelCounts {
    std::uint32_t geometries = 0;  // models whose vertex and normal tables decoded
    std::uint32_t programs = 0;    // those of them whose command program decoded too
};

// Reads the executable of `report` (its record `executable`) again through `game` and
// decodes its tables for `profile`. The first failure that counts is returned unchanged; the
// failures that only leave a model slot zero or drop a model's part do not stop the pass.
orv_core::Result<ModelCounts> table_pass(external::Rereader& source, const Inspection& report,
                                         const FileRecord& executable, std::string_view profile,
                                         const RequiredLayouts& layouts, std::vector<orv_content::Asset>& assets);

}  // namespace orv_tools::cache
