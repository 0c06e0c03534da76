// Fuzzes the reader of the saved starport list; an accepted list must write and read back
// equal, and the port operations must run on whatever values it holds.
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/traffic/starport.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ports = json::read_document<traffic::PortList>(text, [](json::Reader& r) { return traffic::read_ports(r); });
    if (!ports) return 0;
    json::Writer w;
    traffic::write_ports(w, *ports);
    const auto written = w.document();
    if (!written) std::abort();
    auto again =
        json::read_document<traffic::PortList>(*written, [](json::Reader& r) { return traffic::read_ports(r); });
    if (!again || *again != *ports) std::abort();
    for (auto& [number, port] : *ports) {
        const auto tag = static_cast<std::uint8_t>(number);
        (void)port.request_docking(tag, true, port.door);
        (void)port.allocate(tag);
        (void)port.elapse(port.heat);
        port.move_door(static_cast<std::uint32_t>(number));
        (void)port.free_bay_holder();
        port.release(tag);
    }
    return 0;
}
