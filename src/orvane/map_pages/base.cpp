/*
 * Resolves 16-bit text codes to strings and builds the Base that the system pages are made from. A
 * code goes through stored_text, which chooses between the front's system strings and the optional
 * message tables, and expand_code then fills in the word block and nested codes through the same
 * lookup. Base::create generates the system from its star-map entry and copies records, names and
 * diagram out of the generator, so the generator can go when it returns. The front is kept only as
 * a pointer and must outlive the Base.
 */
#include "orvane/map_pages/builders.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sysgen.hpp"
#include "orvane/map_pages/texts.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>

namespace orvane::map_pages {

using orv_core::Error;
using orv_content::need_payload;
using orv_core::Result;

std::optional<std::string> stored_text(const model_viewer::ModelViewer& front,
                                       const orv_core::message_strings::Messages* messages, std::uint32_t code) {
    // Bit 15 and the bits above it play no part in this test: 0x84B3 and 0x04B3 both go to the
    // front, even when no message tables are loaded.
    if ((code & 0x7E00) == 0x400) return front.system_string(code);
    // The range is tested before the narrowing cast, since 0x1A455 would otherwise be looked up as
    // message 0xA455.
    if (messages == nullptr || code > 0xFFFF) return std::nullopt;
    const auto bytes = messages->get(static_cast<std::uint16_t>(code));
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Missing and unreadable tables give the same empty result, so callers carry on with system
// strings alone.
std::optional<orv_core::message_strings::Messages> load_messages(const orv_content::AssetLookup& cache) {
    const auto bytes = cache.payload("base:text/messages");
    if (!bytes) return std::nullopt;
    auto messages = orv_core::message_strings::Messages::from_bytes(*bytes);
    if (!messages) return std::nullopt;
    return std::move(*messages);
}

Result<std::string> expand_code(const model_viewer::ModelViewer& front,
                                const orv_core::message_strings::Messages* messages, std::uint32_t code,
                                const orv_core::system_text::Words& block) {
    const auto text = stored_text(front, messages, code);
    // Only the outer code raises this error; a nested code without text reaches expand as an empty
    // lookup result.
    if (!text) return Error{orv_core::format("The system strings lack {:#x}.", code)};
    const orv_core::system_text::Lookup nested = [&front, messages](std::uint16_t c) {
        return stored_text(front, messages, c);
    };
    return orv_core::system_text::expand(*text, block, nested);
}

Result<Base> Base::create(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                          const SystemRef& system) {
    ORV_TRY(auto entry,
            navigation::map_entry(cache, system.id, system.position, static_cast<std::uint16_t>(system.word)));
    ORV_TRY(const auto system_bytes,
            need_payload(cache, "base:world/system-tables", "The cache lacks the system tables."));
    ORV_TRY(const auto name_bytes, need_payload(cache, "base:text/names", "The cache lacks the names."));
    ORV_TRY(const auto names, orv_core::names::Names::from_bytes(name_bytes));
    ORV_TRY(const auto systems, orv_core::galaxy::Tables::from_bytes(system_bytes));
    auto generator = orv_core::sysgen::Generator::create(systems);
    // The names go in before generate runs; the buffer, the body names and the port count are read
    // only after it has succeeded.
    generator.set_names(names);
    ORV_TRY(const std::uint32_t count, generator.generate(entry.params()));

    Base base(systems);
    base.messages = load_messages(cache);
    const auto buffer = generator.buffer();
    // Cut to the smaller size so that a count larger than the buffer cannot read past its end.
    const std::size_t bytes = std::min(buffer.size(), std::size_t{count} * orv_core::body_record::kSize);
    base.records.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(bytes));
    base.diagram = orv_core::map_diagram::layout(base.records);
    // One name per whole record keeps names and records on the same index.
    for (std::size_t i = 0; i < bytes / orv_core::body_record::kSize; ++i) base.names.push_back(generator.name_of(i));
    base.front = &front;
    // The tables name no unexplored systems of their own; the four excluded sectors, which
    // the tables keep out of every neighbourhood and give no population, are the systems
    // the pages treat as unexplored.
    base.explored = systems.index(system.id) != -1;
    // Moved only now because generate needed entry.params() above.
    base.entry = std::move(entry);
    base.count = static_cast<std::uint8_t>(generator.ports_made());
    return base;
}

std::optional<std::string> Base::string(std::uint32_t code) const {
    return stored_text(*front, messages ? &*messages : nullptr, code);
}

Result<std::string> Base::expand(std::uint32_t code, const orv_core::system_text::Words& block) const {
    return expand_code(*front, messages ? &*messages : nullptr, code, block);
}

}  // namespace orvane::map_pages
