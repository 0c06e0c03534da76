/*
 * Computes where a randomly inserted entry lands, and converts menus, lines and entries to JSON
 * and back. A menu nests the smaller records, so its writer and reader call the line and entry
 * functions for those parts. Both directions of a record share one field table, and a name's
 * position in that table is the number the callbacks test. Reading fills a default-built record
 * and hands the first error up in place of the record.
 */
#include "orv_core/script/menu.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/arrays.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <algorithm>

namespace orv_core::script::menu {

// The result depends on nothing but code and n, so a code lands in the same place in every menu of
// the same size. With code 38,912 (0x9800) and n = 10, h is 0x98009800, its rotation by 5 is
// 0x00130013, twice h wraps to 0x30013000, and r is 0x30143013. The upper half, 12,308, times 10
// is 123,080, which shifted right by 16 gives place 1.
std::size_t insertion_place(std::int32_t code, std::size_t n) {
    const auto c = static_cast<std::uint32_t>(code);
    const std::uint32_t h = (c << 16) | c;
    const std::uint32_t r = fixed::wrapping_add(fixed::rotl32(h, 5), fixed::wrapping_mul(h, 2u));
    // The upper half of r is at most 65,535, so it acts as a fraction of 65,536 and the scaled
    // place falls below n.
    const std::uint64_t place = ((std::uint64_t{r} >> 16) * n) >> 16;
    // The subtraction is unsigned: with n = 0 it would wrap to the largest value and bound
    // nothing, hence the precondition n > 0.
    return static_cast<std::size_t>(std::min<std::uint64_t>(place, n - 1));
}

namespace {

// Order matters in these tables, since an index is a case number in both the writer and the
// reader. The last name falls to the default branch, so appending a field means giving the old
// last one its own case on both sides.
constexpr json::Field kEntryFields[] = {{"code"}, {"words"}, {"flags"}, {"ship"}, {"extra"}};
constexpr json::Field kLineFields[] = {{"entry"}, {"new"}};
constexpr json::Field kMenuFields[] = {
    {"active"}, {"screen"}, {"title"}, {"words"},   {"timer"},   {"timed"},
    {"header"}, {"entries"}, {"lines"}, {"rebuild"}, {"selected"},
};

void write_entries(json::Writer& w, const std::vector<Entry>& entries) {
    w.begin_array();
    for (const Entry& e : entries) write_json(w, e);
    w.end_array();
}

// Appends to out without clearing it, so the caller passes an empty vector. A bad entry ends the
// list with the earlier ones already appended.
Result<void> read_entries(json::Reader& r, std::vector<Entry>& out) {
    return r.read_list([&](json::Reader& e) -> Result<void> {
        ORV_TRY(Entry entry, read_entry(e));
        out.push_back(entry);
        return {};
    });
}

}  // namespace

void write_json(json::Writer& out, const Entry& entry) {
    json::write_record(out, kEntryFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(entry.code); break;
            case 1: json::write_integers(w, entry.words); break;
            case 2: w.integer(entry.flags); break;
            case 3: w.integer(entry.ship); break;
            default: json::write_integers(w, entry.extra); break;
        }
    });
}

void write_json(json::Writer& out, const Line& line) {
    json::write_record(out, kLineFields, [&](json::Writer& w, std::size_t field) {
        if (field == 0)
            write_json(w, line.entry);
        else
            w.boolean(line.is_new);
    });
}

void write_json(json::Writer& out, const Menu& menu) {
    json::write_record(out, kMenuFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.boolean(menu.active); break;
            case 1: w.integer(menu.screen); break;
            case 2: w.integer(menu.title); break;
            case 3: json::write_integers(w, menu.words); break;
            case 4: w.integer(menu.timer); break;
            case 5: w.boolean(menu.timed); break;
            case 6: write_json(w, menu.header); break;
            case 7: write_entries(w, menu.entries); break;
            case 8:
                w.begin_array();
                for (const Line& l : menu.lines) write_json(w, l);
                w.end_array();
                break;
            case 9: w.boolean(menu.rebuild); break;
            default: write_entries(w, menu.selected); break;
        }
    });
}

Result<Entry> read_entry(json::Reader& in) {
    Entry entry;
    const json::RecordShape shape{"Entry", kEntryFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(entry.code, r.read_integer<std::int32_t>()); return {}; }
            case 1: return json::read_integers(r, entry.words);
            case 2: { ORV_TRY(entry.flags, r.read_integer<std::int32_t>()); return {}; }
            case 3: { ORV_TRY(entry.ship, r.read_integer<std::int32_t>()); return {}; }
            default: return json::read_integers(r, entry.extra);
        }
    }));
    return entry;
}

Result<Line> read_line(json::Reader& in) {
    Line line;
    const json::RecordShape shape{"Line", kLineFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        if (field == 0) {
            ORV_TRY(line.entry, read_entry(r));
        } else {
            ORV_TRY(line.is_new, r.read_bool());
        }
        return {};
    }));
    return line;
}

// The field table has no `answers`, so the default-built menu keeps that list empty. As equality
// does compare it, a menu saved while holding answers differs from its reloaded copy.
Result<Menu> read_menu(json::Reader& in) {
    Menu menu;
    const json::RecordShape shape{"Menu", kMenuFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(menu.active, r.read_bool()); return {}; }
            case 1: { ORV_TRY(menu.screen, r.read_integer<std::int32_t>()); return {}; }
            case 2: { ORV_TRY(menu.title, r.read_integer<std::int32_t>()); return {}; }
            case 3: return json::read_integers(r, menu.words);
            case 4: { ORV_TRY(menu.timer, r.read_integer<std::int32_t>()); return {}; }
            case 5: { ORV_TRY(menu.timed, r.read_bool()); return {}; }
            case 6: { ORV_TRY(menu.header, read_entry(r)); return {}; }
            case 7: return read_entries(r, menu.entries);
            case 8:
                return r.read_list([&](json::Reader& e) -> Result<void> {
                    ORV_TRY(Line l, read_line(e));
                    menu.lines.push_back(l);
                    return {};
                });
            case 9: { ORV_TRY(menu.rebuild, r.read_bool()); return {}; }
            default: return read_entries(r, menu.selected);
        }
    }));
    return menu;
}

}  // namespace orv_core::script::menu
