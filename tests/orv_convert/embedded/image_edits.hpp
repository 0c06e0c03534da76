// Edits of a synthetic executable that the decoder tests share: every layout of its
// release, the file cut at the end of the DATA section, a long run of non-zero bytes, a
// base relocation turned into padding.
#pragma once

#include "support/exe/synthetic_exe.hpp"

#include "orv_convert/embedded/layouts.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/result.hpp"

#include <span>

namespace embedded_test {

namespace embedded = orv_convert::embedded;
using X = orv_test::exe::SyntheticExe;
using orv_test::Bytes;

struct Layouts {
    embedded::FontLayout font;
    embedded::IntroLayout intro;
    embedded::ModelLayout model;
    embedded::NamesLayout names;
    embedded::BitmapLayout bitmaps;
    embedded::GalaxyLayout galaxy;
    embedded::MarketLayout market;
    embedded::SystemLayout systems;
    embedded::JournalLayout journal;
    std::span<const embedded::MessageEntry> messages;
    embedded::QueriesLayout queries;
    embedded::ScriptsLayout scripts;
    embedded::StoriesLayout stories;
    embedded::TerrainLayout terrain;
    embedded::TextureLayout texture;
    embedded::LightingLayout lighting;
    embedded::DotTableLayout dots;
    embedded::NameTextLayout name_text;
    embedded::ObjectDotLayout object_dots;
    embedded::StarPointLayout stars;
    embedded::SystemStringsLayout strings;
};

inline Layouts of(const X& x) {
    const auto p = embedded::profile_of(x.release);
    return {*embedded::font_layout(p),       *embedded::intro_layout(p),       *embedded::model_layout(p),
            *embedded::names_layout(p),      *embedded::bitmap_layout(p),      *embedded::galaxy_layout(p),
            *embedded::market_layout(p),     *embedded::system_layout(p),      *embedded::journal_layout(p),
            *embedded::message_layout(p),    *embedded::queries_layout(p),     *embedded::scripts_layout(p),
            *embedded::stories_layout(p),    *embedded::terrain_layout(p),     *embedded::texture_layout(p),
            *embedded::lighting_layout(p),   *embedded::dot_table_layout(p),   *embedded::name_text_layout(p),
            *embedded::object_dot_layout(p), *embedded::star_point_layout(p), *embedded::system_strings_layout(p)};
}

inline std::uint32_t data_end(const X& x) { return x.data_rva + static_cast<std::uint32_t>(x.data_size); }

// Ends the file with the DATA section after writing `bytes` as its last bytes; their RVA.
inline std::uint32_t end_data_with(X& x, const Bytes& bytes) {
    const std::uint32_t at = data_end(x) - static_cast<std::uint32_t>(bytes.size());
    x.set(at, bytes);
    x.exe.resize(x.offset(data_end(x)));
    return at;
}

// 32,768 bytes of 'a' in place of the first texture block's pixels (free room for a test's
// own bytes); their RVA.
inline std::uint32_t run_of_a(X& x) {
    const std::uint32_t at = x.target(of(x).bitmaps.primary + 4 * 94) + 8;
    x.set(at, Bytes(32768, 'a'));
    return at;
}

// Turns the base relocation of a word into padding (type 0).
inline void unrelocate(X& x, std::uint32_t rva) {
    const std::uint64_t end = x.relocations_offset + x.relocations_size;
    for (std::uint64_t pos = x.relocations_offset; pos + 8 <= end;) {
        const std::uint32_t page = orv_core::le::u32(x.exe, pos), size = orv_core::le::u32(x.exe, pos + 4);
        for (std::uint64_t e = pos + 8; e + 2 <= pos + size; e += 2) {
            const std::uint16_t entry = orv_core::le::u16(x.exe, e);
            if ((entry >> 12) == 3 && page + (entry & 0xFFFu) == rva) x.exe[e] = x.exe[e + 1] = 0;
        }
        pos += size;
    }
}

template <class T>
orv_core::Result<void> drop(orv_core::Result<T> r) {
    if (!r) return std::move(r).error();
    return {};
}

}  // namespace embedded_test
