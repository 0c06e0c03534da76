/*
 * Packs hand-written vertex, command and normal records into bytes and wraps them as cache assets.
 * station_assets pairs the payloads with the counts fixed in the header, so a change to the
 * records must be matched there, and lab_assets joins the assets of two stations in one list.
 */
#include "support/flight_view/station_models.hpp"

#include "support/render/model_asm.hpp"

#include "orv_core/base/format.hpp"

namespace orv_test::flight_view {

using orv_content::Asset;
using orv_content::AssetKind;

Bytes station_vertices() {
    return render::vertex_records({{0, 100, 0, 0}, {9, 0, 50, 0}, {5, 0, 0, 0}});
}

Bytes station_commands(std::uint8_t normal) {
    render::ModelAsm a;
    a.op(3).word(0x1234).raw({0, 2, 0, 4});       // triangle {2, 0, 4}, normal 0
    a.op(7).word(0x0567).raw({0, 2, normal, 3});  // mirrored triangle {2, 0, 3}
    a.end();
    return a.bytes();
}

Bytes station_normals() { return render::normal_records({{0, 0, 0, 100}}); }

std::vector<Asset> station_assets(std::uint32_t model, bool commands, bool normals) {
    // Model 74 becomes "074", giving the identifier base:model-vertices/074 and the path
    // model-vertices/074.bin.
    const std::string n = orv_core::format("{:03}", model);
    const std::uint64_t descriptor = 0x100 + model, source = 0x200 + model;
    std::vector<Asset> out;
    out.push_back({"base:model-vertices/" + n, "model-vertices/" + n + ".bin", station_vertices(),
                   AssetKind::ModelVertices{model, kStationVertices, 0, descriptor, source}});
    // The vertex asset is present whatever the flags say; clearing a flag leaves out just that one
    // kind.
    if (commands)
        out.push_back({"base:model-commands/" + n, "model-commands/" + n + ".bin", station_commands(),
                       AssetKind::ModelCommands{model, kStationVertices, descriptor, source}});
    if (normals)
        out.push_back({"base:model-normals/" + n, "model-normals/" + n + ".bin", station_normals(),
                       AssetKind::ModelNormals{model, kStationVertices, kStationNormals, descriptor, source}});
    return out;
}

std::vector<Asset> lab_assets(bool commands, bool normals) {
    std::vector<Asset> out = station_assets(74, commands, normals);
    // The range-for keeps the temporary vector alive, and the non-const reference lets its assets
    // be moved.
    for (Asset& a : station_assets(75, commands, normals)) out.push_back(std::move(a));
    return out;
}

}  // namespace orv_test::flight_view
