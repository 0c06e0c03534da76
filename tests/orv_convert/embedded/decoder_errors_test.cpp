// Every error a decoder of the DOS executable can give, each reached by one mutation of a
// release's synthetic executable, by an argument that a layout never gives, or by a small
// image made for the row.
#include "image_edits.hpp"
#include "support/exe/pe_image.hpp"
#include "support/exe/synthetic_exe.hpp"

#include "orv_convert/embedded/bitmaps.hpp"
#include "orv_convert/embedded/data_section.hpp"
#include "orv_convert/embedded/glyph_programs.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_convert/embedded/mission_scripts.hpp"
#include "orv_convert/embedded/model_tables.hpp"
#include "orv_convert/embedded/text_tables.hpp"
#include "orv_convert/embedded/world_tables.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace embedded = orv_convert::embedded;
using orv_core::Result;
using orv_core::format;
using orv_test::exe::Release;
using namespace embedded_test;

namespace {

// Short names for the release column of the table. A row's release picks the synthetic executable
// that is copied before its mutation runs, so an address spelled out in that row's expected text
// holds for that release alone: changing the column means changing such an address with it.
constexpr Release Cd = Release::Cd;
constexpr Release Floppy = Release::Floppy;
constexpr Release Shareware = Release::Shareware;

// Gives the RVA of a model's descriptor, to which the rows add field offsets: +0 commands, +4 and
// +8 vertex pointer and count, +12 and +16 normal pointer and count, +20 scale, +32 and +40 far
// and dot class, +52 collision, +56 ship stats. A glyph set also has its newline vertex at +60.
// Pointers in these fields are absolute addresses, so a row adds the image base when it writes
// one.
std::uint32_t descriptor(const X& x, std::uint32_t model) { return x.descriptors[model]; }

// The pointer to the `k`th glyph program of a set.
std::uint32_t glyph_pointer(const X& x, std::uint32_t set, std::uint32_t k) {
    // The result is the RVA of the pointer's slot, not of the program: set_u32 on it redirects a
    // character, while x.target of it gives the program's own bytes to edit. For set 2 and k = 1
    // the slot is at the descriptor + 64 + 4 = 68, the offset that the pen vertex row uses to form
    // its expected text.
    return descriptor(x, set) + static_cast<std::uint32_t>(embedded::kGlyphPointersAt) + 4 * k;
}

// The RVA where a relocated script word of the region lies (blob offset as built).
std::uint32_t script_rva(const X& x, std::uint32_t blob_offset) { return of(x).scripts.start + blob_offset; }

// A small image of its own: bytes at RVAs from 0x1000 on, pointers relocated.
struct Tiny {
    orv_test::exe::PeImage image{0x1000, 0x1000};
    // Gives the file bytes for what has been put and relocated up to this call, so the rows call
    // it last, inside the decoder call itself, once their tables are in place.
    Bytes write() const { return image.write().bytes; }
};

// A script region at 0x1000 with one mission, its statics after it.
struct TinyScript {
    Bytes exe;
    // RVAs that go straight to decode_mission_scripts. The start is the same 0x1000 that
    // tiny_script gives its image; the other two depend on the length of the built script and stay
    // 0 until tiny_script fills them.
    std::uint32_t start = 0x1000, table = 0, statics = 0;
};
// Turns a built script blob into what the decoder meets in an executable. The blob holds pointers
// as tagged offsets; here they become absolute addresses with base relocations, the reverse of
// what the decoder has to do. The rows use it for scripts that are well formed but too long, which
// a mutation of a release's script could not easily make.
TinyScript tiny_script(const orv_test::script::Mission& mission) {
    // The 1 is in step with the single static word put into the image below and with the static
    // count of 1 that the rows pass to the decoder.
    const auto built = orv_test::script::build_script({mission}, 1);
    TinyScript t;
    t.table = t.start + built.layout.mission_table;
    // Rounds the end of the region up to a multiple of four, because statics are addressed as
    // whole words from here. A region of 0x2D bytes ends at 0x102D and gives 0x1030; one of 0x2C
    // bytes ends at 0x102C, which stays as it is.
    t.statics = (t.start + static_cast<std::uint32_t>(built.blob.blob.size()) + 3) & ~3u;
    orv_test::exe::PeImage image(0x1000);
    Bytes region = built.blob.blob;
    // The offsets in this list count from the start of the region, and they serve twice: to find
    // the word in the blob and, with t.start added, to relocate it in the image.
    for (std::uint32_t o : built.blob.relocations) {
        const std::uint32_t w = orv_core::le::u32(region, o);
        // A zero word is a null pointer and must stay zero without a relocation. Passed on to the
        // lines below it would become the address of the region's first byte, a real pointer where
        // the script has none.
        if (w == 0) continue;
        // The top bit tells the two kinds of target apart. With it set, the low 31 bits count
        // static words, so 0x80000002 is statics + 8. Without it, the low 30 bits are a byte
        // offset into the region, so 0x40000010 is 0x1000 + 0x10 = 0x1010; the mask takes off bit
        // 30 of the tag.
        const std::uint32_t target = (w & 0x80000000u) ? t.statics + 4 * (w & 0x7FFFFFFFu) : t.start + (w & 0x3FFFFFFFu);
        // The word in the file is an absolute address, hence the image base on top of the RVA. A
        // bare RVA would lie below the base and be refused as not an address.
        orv_core::le::set_u32(region, o, orv_test::exe::kImageBase + target);
        // The decoder knows pointers by their relocations, so a pointer written without one would
        // be taken for a plain word. The mission table's own entry is among them: left out, the
        // mission would be reported as having no struct before its statements were read.
        image.relocate(t.start + o);
    }
    // The region goes in after its pointers have been rewritten. EXPECT is used because the
    // function returns a value, which ASSERT does not allow; if a put fails the test is marked as
    // failed and the row still runs on.
    EXPECT_TRUE(image.put(t.start, region).ok());
    // Backs the one static word with file data, so that the static range named to the decoder
    // exists in the image.
    EXPECT_TRUE(image.put_u32(t.statics, 7).ok());
    t.exe = image.write().bytes;
    return t;
}

// Makes a run of n statements and leaves it open. Its callers add end() themselves, so the streams
// of 65,537 statements do have an end and are refused for their length. With one byte to a
// statement, even such a stream takes no more than about 64 KiB.
orv_test::script::Code statements(std::uint32_t n) {
    orv_test::script::Code c;
    for (std::uint32_t i = 0; i < n; ++i) c.op(5);  // clear the menu: a one-byte statement
    return c;
}

// One row: the release to copy, the damage to do to the copy, the call that must fail and the
// error it must give. A row does its work through mutate, through unusual arguments in call, or
// through an image that call makes for itself.
struct Case {
    // Shown by the test when a check in this row fails, as all rows run inside one test.
    const char* what;
    Release release;
    // May be null: the function is then empty and the test passes over it. It works on the row's
    // own copy, so it may resize or overwrite freely without disturbing another row.
    std::function<void(X&)> mutate;
    // Sees the image after mutate has run, and as const. A call that needs a further edit, such as
    // an RVA that comes from the edit itself, makes its own copy first.
    std::function<Result<void>(const X&)> call;
    // The whole text, compared for equality and not as a part of the message. It is a string
    // because some rows build it with format from addresses or sizes of the unmutated executable.
    std::string want;
};

// Readers of the section.
Result<void> parse(const X& x) { return drop(embedded::DataSection::parse(x.exe)); }
// This wrapper and its neighbours pass a decoder the places that of(x) gives for the release, so a
// row that uses one has its cause in the mutated bytes and not in the arguments. Decoders return
// different types of value; drop leaves a Result<void> with the error, which lets them all fit
// Case::call.
Result<void> font(const X& x) { return drop(embedded::decode_font(x.exe, of(x).font.font)); }
// One decoder reads both the pointed-to names and the block of system text, so rows that damage
// either one share this wrapper. The names go through a pointer table; the system text is read in
// place at its address.
Result<void> names(const X& x) { return drop(embedded::decode_name_text(x.exe, of(x).name_text.name_pointers, of(x).name_text.system_text)); }
Result<void> strings(const X& x) { return drop(embedded::decode_system_strings(x.exe, of(x).strings.strings)); }
Result<void> messages(const X& x) { return drop(embedded::decode_message_tables(x.exe, of(x).messages)); }
// The only wrapper here that also passes MISSION.DAT: the offsets lie in the executable but the
// articles they bound do not. Either side can therefore be damaged, as when a row takes the last
// byte off x.mission_dat and the final offset no longer equals its size.
Result<void> journal(const X& x) { return drop(embedded::decode_journal(x.exe, x.mission_dat, of(x).journal.offsets, of(x).journal.count)); }
Result<void> stories(const X& x) { return drop(embedded::decode_journal_stories(x.exe, of(x).stories.records, of(x).stories.count)); }
Result<void> credits(const X& x) { return drop(embedded::decode_intro_credits(x.exe, of(x).intro.credits)); }
// A record is 8 bytes, a name pointer and a word. That size gives the row with a count of 2^61 its
// effect: 2^61 * 8 is 2^64, one more than a 64-bit length can hold, so the error comes from
// computing the range and not from reading it.
Result<void> queries(const X& x) { return drop(embedded::decode_script_queries(x.exe, of(x).queries.records, of(x).queries.count)); }
// The functions from here to glyphs make a call for one model or set number. The number is
// captured by value, as it must be: the call is stored in the static table and runs long after
// this function has returned.
std::function<Result<void>(const X&)> record(std::uint32_t m) {
    return [m](const X& x) { return drop(embedded::decode_model_record(x.exe, of(x).model.models, m)); };
}
// Before it follows the command pointer, this decoder compares the descriptor's vertex count,
// normal count and scale with the declared row. Model 74 is declared as 54, 18 and 13, so a count
// of 55 is enough to stop it. A row about the program's own bytes must leave those three fields as
// they are.
std::function<Result<void>(const X&)> commands(std::uint32_t m) {
    return [m](const X& x) { return drop(embedded::decode_model_commands(x.exe, of(x).model.models, m)); };
}
// Vertices come in pairs, one 6-byte record to a pair, so the count must be even. The rows take
// the first values beyond the limits: 130 where 128 still decodes, and 32 where a scale of 31
// does.
std::function<Result<void>(const X&)> vertices(std::uint32_t m) {
    return [m](const X& x) { return drop(embedded::decode_model_vertices(x.exe, of(x).model.models, m)); };
}
// Normals can be anchored at vertices, so the vertices are decoded first and their errors come out
// here as well; one row damages nothing but the vertex pointer. The first two normals have no
// record, so 256 normals take (256 - 2) / 2 = 127 records, and 258 is the first even count to be
// refused.
std::function<Result<void>(const X&)> normals(std::uint32_t m) {
    return [m](const X& x) { return drop(embedded::decode_model_normals(x.exe, of(x).model.models, m)); };
}
// The pointer at +52 is checked here and by the model record decoder, with texts that differ by
// one word: "the image base" here, "image base" there. Two rows make the same edit to model 5 and
// tell the decoders apart by that word.
std::function<Result<void>(const X&)> collision(std::uint32_t m) {
    return [m](const X& x) { return drop(embedded::decode_model_collision(x.exe, of(x).model.models, m)); };
}
// The far class at +32 is reported before the dot class at +40. The far class row sets both to 256
// and still gets the far class text, while the dot class row must leave +32 alone to reach its own
// error.
std::function<Result<void>(const X&)> object_dot(std::uint32_t m) {
    return [m](const X& x) { return drop(embedded::decode_model_object_dot(x.exe, of(x).model.models, m)); };
}
std::function<Result<void>(const X&)> ship_stats(std::uint32_t m) {
    return [m](const X& x) { return drop(embedded::decode_ship_stats(x.exe, of(x).model.models, m)); };
}
// Glyph sets are entries 0, 1 and 2 of the same table that holds the models, which is why the
// model table's address is passed here. The decoder refuses a set number of 3 although model 3
// exists.
std::function<Result<void>(const X&)> glyphs(std::uint32_t set) {
    return [set](const X& x) { return drop(embedded::glyph_programs(x.exe, of(x).model.models, set)); };
}
Result<void> object_dots(const X& x) {
    // Blank records for models 0 to 465. They are an argument of the decoder, but the errors
    // wanted through this wrapper lie in the sprites and the size map, so their contents do not
    // matter to its rows.
    std::vector<embedded::ObjectDotRecord> records(466);
    return drop(embedded::decode_object_dot_tables(x.exe, of(x).object_dots.first, of(x).object_dots.second, records));
}
// The table carries no count: it ends at the first entry that does not lead to text, and the
// decoder then asks whether it saw enough. 209 names are enough and 208 are not. A bad character
// in name 100 therefore shows up as a table of 100 entries, not as an error about that name.
Result<void> model_names(const X& x) { return drop(embedded::decode_model_names(x.exe, of(x).names.model_names)); }
Result<void> galaxy(const X& x) { return drop(embedded::decode_galaxy_tables(x.exe, of(x).galaxy.head, of(x).galaxy.middle, of(x).galaxy.drives)); }
// The records end at a zero code. Record 328 has its code at 432 + 54 * 328 = 18,144 from the
// start of the tables; zeroing it leaves records 0 to 327, too few for the decoder.
Result<void> systems(const X& x) { return drop(embedded::decode_system_tables(x.exe, of(x).systems.systems)); }
// The second address leads to 38 zero-terminated names laid end to end, with no pointers to them.
// A fault in one name therefore decides where the next is looked for, and the rows tell apart
// names that run out, a name without its zero and a name that is not printable.
Result<void> market(const X& x) { return drop(embedded::decode_market_tables(x.exe, of(x).market.goods, of(x).market.names)); }
// The height maps' address is passed so that the pointers inside the tables can be checked against
// it. A pointer moved by one byte, or aimed at the other map, fails although it still leads into
// valid data.
Result<void> terrain(const X& x) { return drop(embedded::decode_terrain_tables(x.exe, of(x).terrain.tables, of(x).terrain.height_maps)); }
// Both pointer tables are read in one call, so the errors name the table and the index, as in
// secondary/250. The place they give is an offset in the file and not an RVA, which is why the
// expected texts go through target and then offset.
Result<void> bitmaps(const X& x) { return drop(embedded::decode_bitmaps(x.exe, of(x).bitmaps)); }
Result<void> scripts(const X& x) {
    // The region that the decoder reads runs from start to the end of the mission table, table + 4
    // * count. Rows that test its bounds call the decoder themselves with one of these values
    // changed. With the table at 0xFFFFFF00 and 105 missions, that end is 0xFFFFFF00 + 0x1A4 =
    // 0x1000000A4, beyond 32 bits.
    const auto s = of(x).scripts;
    return drop(embedded::decode_mission_scripts(x.exe, s.start, s.table, s.count, s.static_start, s.static_count));
}
// Fits a function of plain bytes to the signature of Case::call. It hands over the release's
// executable, but the functions wrapped below leave that argument unnamed and decode an image they
// make themselves, so the release in such a row has no effect on the result.
std::function<Result<void>(const X&)> tiny(std::function<Result<void>(const Bytes&)> f) {
    return [f](const X& x) { return f(x.exe); };
}

// The table is built on the first call and kept, so the reference stays good for the whole test.
// Some expected texts are worked out during that build from synthetic_exe itself, before a
// mutation has run: they give the addresses and sizes of the undamaged executable.
const std::vector<Case>& cases() {
    // Many rows sit one step beyond a limit. Cutting the file at section_table + 40 keeps one of
    // two 40-byte section headers, hence the missing range of 80 bytes at 0x178. The font is 116
    // records of 10 bytes, 1,160 in all, so starting it at data_end - 1159 puts exactly one byte
    // outside. A new row should likewise break one thing, since a decoder reports the first fault
    // it meets.
    static const std::vector<Case> rows = {
        // ---- The DATA section and the bounded readers ----
        {"over 8 MiB", Cd, [](X& x) { x.exe.resize(8 * 1024 * 1024 + 1); }, parse, "expected a bounded MZ/PE executable"},
        {"no MZ", Cd, [](X& x) { x.exe[1] = 'X'; }, parse, "expected a bounded MZ/PE executable"},
        {"one byte", Cd, [](X& x) { x.exe.resize(1); }, parse, "truncated PE range at 0x0, length 2"},
        {"PE header past the end", Cd, [](X& x) { orv_core::le::set_u32(x.exe, 0x3C, 0x7FFFFFF0); }, parse,
         "truncated PE range at 0x7ffffff0, length 4"},
        {"PE signature", Cd, [](X& x) { x.exe[x.pe_header + 1] = 'F'; }, parse, "expected an i386 PE executable"},
        {"machine", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.pe_header + 4, 0x8664); }, parse, "expected an i386 PE executable"},
        {"no sections", Cd, [](X& x) { x.exe[x.pe_header + 6] = 0; }, parse, "invalid PE section count or optional header size"},
        {"97 sections", Cd, [](X& x) { x.exe[x.pe_header + 6] = 97; }, parse, "invalid PE section count or optional header size"},
        // 96 headers pass the count and reach into DATA's raw data.
        {"96 sections", Cd, [](X& x) { x.exe[x.pe_header + 6] = 96; }, parse, "PE DATA overlaps headers or has no file data"},
        {"optional header of 95", Cd, [](X& x) { x.exe[x.pe_header + 20] = 95; }, parse,
         "invalid PE section count or optional header size"},
        {"PE32+", Cd, [](X& x) { x.exe[x.pe_header + 25] = 2; }, parse, "expected a PE32 optional header"},
        {"section table cut", Cd, [](X& x) { x.exe.resize(x.section_table + 40); }, parse,
         format("truncated PE range at {:#x}, length 80", 0x178)},
        {"DATA with a fifth letter", Cd, [](X& x) { x.exe[x.section_table + 4] = '1'; }, parse, "PE DATA section is missing"},
        {"two DATA sections", Cd, [](X& x) { std::copy_n("DATA\0\0\0\0", 8, x.exe.begin() + static_cast<std::ptrdiff_t>(x.section_table + 40)); },
         parse, "ambiguous PE DATA sections"},
        {"DATA without file data", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.section_table + 16, 0); }, parse,
         "PE DATA overlaps headers or has no file data"},
        {"DATA inside the headers", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.section_table + 20, 0x100); }, parse,
         "PE DATA overlaps headers or has no file data"},
        {"DATA past the file", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.section_table + 16, 0x7FFFFFFF); }, parse,
         "truncated PE range at 0x400, length 2147483647"},
        {"DATA past 4 GiB", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.section_table + 12, 0xFFF00000); }, parse,
         "PE DATA RVA overflow"},
        {"RVA one below DATA", Cd, nullptr, [](const X& x) { return drop(embedded::decode_font(x.exe, x.data_rva - 1)); },
         "RVA precedes PE DATA"},
        {"table one byte past DATA", Cd, nullptr,
         [](const X& x) { return drop(embedded::decode_font(x.exe, data_end(x) - 1159)); }, "RVA refers outside file-backed PE DATA"},
        {"table length past 64 bits", Cd, nullptr,
         [](const X& x) { return drop(embedded::decode_script_queries(x.exe, of(x).queries.records, std::uint64_t{1} << 61)); },
         "PE DATA range overflow"},
        {"range past 64 bits", Cd, nullptr,
         [](const X& x) { return drop(embedded::range(x.exe, 16, std::numeric_limits<std::uint64_t>::max())); }, "PE range overflow"},
        {"no font layout", Cd, nullptr, [](const X&) { return drop(embedded::font_layout("ORV-CD-1.01-EN")); },
         "no verified font layout for this source profile"},
        {"no model layout", Cd, nullptr, [](const X&) { return drop(embedded::model_layout("orv-cd-1.01")); },
         "no verified model layout for this source profile"},
        {"no bitmap layout", Cd, nullptr, [](const X&) { return drop(embedded::bitmap_layout("orv-floppy-1.02-en ")); },
         "no verified embedded bitmap layout for this source profile"},

        // ---- Font and text tables ----
        {"advance width 0", Cd, [](X& x) { x.set_u8(of(x).font.font + 10 * 5 + 9, 0); }, font, "font has an invalid advance width"},
        {"advance width 10", Floppy, [](X& x) { x.set_u8(of(x).font.font + 10 * 115 + 9, 10); }, font, "font has an invalid advance width"},
        {"name pointer", Cd, [](X& x) { x.set_u32(of(x).name_text.name_pointers + 4 * 3, 0x1000); }, names,
         "Name string pointer precedes the image base"},
        {"name of 80 characters", Cd,
         [](X& x) { x.set_u8(x.target(of(x).name_text.name_pointers + 4 * orv_test::exe::kLongestName) + 79, 'x'); }, names,
         "Name string is not terminated"},
        {"name at the end of the file", Shareware,
         [](X& x) { x.set_u32(of(x).name_text.name_pointers + 8, x.image_base + end_data_with(x, {'a', 'b'})); }, names,
         "Name string is not terminated"},
        {"system text without Sol", Cd, [](X& x) { x.set_u8(of(x).name_text.system_text + 6334, 'O'); }, names,
         "Hand-coded system text is not where expected"},
        {"system text with Sol, last byte not zero", Cd, [](X& x) { x.set_u8(of(x).name_text.system_text + 7705, '!'); }, names,
         "Hand-coded system text is not where expected"},
        {"system string pointer", Cd, [](X& x) { x.set_u32(of(x).strings.strings + 4 * 266, 5); }, strings,
         "a system string pointer is below the image base"},
        {"system string at the end of the file", Floppy,
         [](X& x) { x.set_u32(of(x).strings.strings, x.image_base + end_data_with(x, {'a', 'b', 'c'})); }, strings,
         "a system string is not terminated"},
        {"message pointer", Cd, [](X& x) { x.set_u32(of(x).messages[2].pointers + 4, 0x3FF000); }, messages,
         "message table 5 entry 1 is not a pointer"},
        {"message of 4,096 characters", Cd, [](X& x) { x.set_u32(of(x).messages[9].pointers + 4 * 467, x.image_base + run_of_a(x)); },
         messages, "message table 20 entry 467 is unterminated"},
        {"no message tables", Cd, nullptr, [](const X& x) { return drop(embedded::decode_message_tables(x.exe, {})); },
         "no message tables"},
        {"message table id 64", Cd, nullptr,
         [](const X& x) {
             // Takes the pointer address of a listed table and gives it the id 64. The error
             // prints the id in hex, so 64 is 0x40 in the expected text.
             const embedded::MessageEntry e{of(x).messages[0].pointers, 64, 44};
             // The decoder takes a list of tables; the span presents this one local entry as a
             // list of length 1, and the entry outlives the call.
             return drop(embedded::decode_message_tables(x.exe, std::span(&e, 1)));
         },
         "bad message table 0x40"},
        {"message table twice", Cd, nullptr,
         [](const X& x) {
             // The same entry twice. It is the table with id 5, the one that the message pointer
             // row damages, so the repeat is reported as 0x5. Nothing is wrong with either entry
             // taken alone.
             const embedded::MessageEntry e[] = {of(x).messages[2], of(x).messages[2]};
             return drop(embedded::decode_message_tables(x.exe, e));
         },
         "message table 0x5 repeated"},
        {"journal ends early", Cd, [](X& x) { x.mission_dat.pop_back(); }, journal,
         format("the journal offsets end at Some({}), not MISSION.DAT's {} bytes", orv_test::exe::synthetic_exe(Cd).mission_dat.size(),
                orv_test::exe::synthetic_exe(Cd).mission_dat.size() - 1)},
        {"journal without offsets", Cd, nullptr,
         [](const X& x) { return drop(embedded::decode_journal(x.exe, x.mission_dat, of(x).journal.offsets, 0)); },
         format("the journal offsets end at None, not MISSION.DAT's {} bytes", orv_test::exe::synthetic_exe(Cd).mission_dat.size())},
        {"journal offsets repeat", Cd, [](X& x) { x.set_u32(of(x).journal.offsets + 4 * 5, x.u32(of(x).journal.offsets + 4 * 4)); },
         journal,
         format("journal article 4 at {}..{} is out of order", orv_test::exe::synthetic_exe(Cd).u32(0x9C090 + 16),
                orv_test::exe::synthetic_exe(Cd).u32(0x9C090 + 16))},
        {"journal of no article", Cd, nullptr,
         [](const X& x) { return drop(embedded::decode_journal(x.exe, {}, of(x).journal.offsets, 1)); }, "bad journal article count 0"},
        {"65,536 journal articles", Cd, nullptr, tiny([](const Bytes&) {
             Tiny t;
             orv_test::ByteBuilder offsets;
             // The bound is inclusive: n articles need n + 1 offsets, so 65,536 articles take the
             // 65,537 offsets 0 to 65536. Each offset is one above the last, which makes articles
             // of one byte in good order and leaves the number of articles as the one thing to
             // refuse.
             for (std::uint32_t i = 0; i <= 65536; ++i) offsets.u32(i);
             const std::uint32_t table = t.image.allocate(offsets.size());
             EXPECT_TRUE(t.image.put(table, offsets.bytes()).ok());
             // The journal is 65,536 bytes long to agree with the last offset; another length
             // would give the error about where the offsets end. The last argument counts offsets
             // and not articles, hence 65537.
             return drop(embedded::decode_journal(t.write(), Bytes(65536, 'j'), table, 65537));
         }),
         "too many journal articles"},
        {"single story's article 671", Cd, [](X& x) { x.set_u32(of(x).stories.records + 16 * 1 + 4, 671); }, stories,
         "journal story single names article 671"},
        {"grid story's article", Cd, [](X& x) { x.set_u32(x.target(of(x).stories.records + 4) + 8, 0x80000000); }, stories,
         "journal story grid names article -2147483648"},
        {"grid of 0 rows", Cd, [](X& x) { x.set_u32(of(x).stories.records + 16 * 3 + 8, 0); x.set_u32(of(x).stories.records + 16 * 3 + 4, 0); },
         stories, "journal story 3 has 0 rows"},
        {"grid of 65 rows", Cd, [](X& x) { x.set_u32(of(x).stories.records + 16 * 3 + 8, 65); }, stories, "journal story 3 has 65 rows"},
        {"grid address", Cd, [](X& x) { x.set_u32(of(x).stories.records + 16 * 6 + 4, 0x10); }, stories,
         "journal story 6 grid is not an address"},
        {"story type 2", Cd, [](X& x) { x.set_u32(of(x).stories.records + 16 * 169, 2); }, stories, "journal story 169 has type 2"},
        {"65,536 stories", Cd, nullptr, tiny([](const Bytes&) {
             Tiny t;
             orv_test::ByteBuilder records;
             // A record is 16 bytes: the type 1, the article -1 that stands for no article, and
             // two zero words. The whole table is 65,536 * 16 = 1,048,576 bytes, well under the 8
             // MiB at which the executable itself would be refused.
             for (std::uint32_t i = 0; i < 65536; ++i) records.u32(1).u32(0xFFFFFFFF).u32(0).u32(0);
             const std::uint32_t table = t.image.allocate(records.size());
             EXPECT_TRUE(t.image.put(table, records.bytes()).ok());
             return drop(embedded::decode_journal_stories(t.write(), table, 65536));
         }),
         "too many journal stories"},
        {"credit past the file", Shareware, nullptr,
         [](const X& x) {
             // The image is const here and ending the data with other bytes changes it, so the
             // call works on a copy. The bytes 'a' and 0 are one complete credit; the file ends
             // behind it, and the next credit has no byte to start on.
             X y = x;
             return drop(embedded::decode_intro_credits(y.exe, end_data_with(y, {'a', 0})));
         },
         "an intro credit runs past the file"},
        {"credit of 4,096 characters", Cd, nullptr,
         [](const X& x) {
             // A copy again, because the run of letters is written into the image. The run has no
             // zero within the length a credit may have, so this row fails inside a credit, where
             // the one before it fails between two.
             X y = x;
             return drop(embedded::decode_intro_credits(y.exe, run_of_a(y)));
         },
         "an intro credit is not terminated"},
        {"empty credit", Cd, [](X& x) { x.set_u8(of(x).intro.credits + 14 + 14 + 14, 0); }, credits, "intro credit 3 is empty"},
        {"query pointer", Cd, [](X& x) { x.set_u32(of(x).queries.records + 8 * 2, 0); }, queries, "script query 2 is not a pointer"},
        {"query name of 64 characters", Cd, [](X& x) { x.set_u8(x.target(of(x).queries.records + 8 * 67) + 63, 'q'); }, queries,
         "script query 67 is unterminated"},
        {"query name with byte 127", Cd, [](X& x) { x.set_u8(x.target(of(x).queries.records + 8 * 9), 127); }, queries,
         "script query 9 is not text"},

        {"65,536 queries", Cd, nullptr, tiny([](const Bytes&) {
             Tiny t;
             // The one name that all the records will share. The string is put first because its
             // RVA goes into each of them.
             const std::uint32_t name = *t.image.put_string(orv_test::bytes_of("query"));
             orv_test::ByteBuilder records;
             // A record is an absolute pointer to the name and then the word i. The pointer and
             // the text are good in all 65,536 records, so the number of records is what the
             // decoder has left to object to.
             for (std::uint32_t i = 0; i < 65536; ++i) records.u32(orv_test::exe::kImageBase + name).u32(i);
             const std::uint32_t table = t.image.allocate(records.size());
             EXPECT_TRUE(t.image.put(table, records.bytes()).ok());
             return drop(embedded::decode_script_queries(t.write(), table, 65536));
         }),
         "too many script queries"},

        // ---- Model tables ----
        {"model 512", Cd, nullptr, [](const X& x) { return drop(embedded::model_descriptor(x.exe, of(x).model.models, 512)); },
         "Model table index exceeds the bounded importer."},
        {"model table past 4 GiB", Cd, nullptr, [](const X& x) { return drop(embedded::model_descriptor(x.exe, 0xFFFFFFF0, 4)); },
         "Model table RVA overflow"},
        {"model pointer", Cd, [](X& x) { x.set_u32(of(x).model.models + 40, 0x200); }, record(10), "Model pointer precedes image base"},
        {"record's collision pointer", Cd, [](X& x) { x.set_u32(descriptor(x, 5) + 52, 0x100); }, record(5),
         "Collision pointer precedes image base"},
        {"model 466", Cd, nullptr, commands(466), "Model index is outside the declared model table."},
        {"model 149", Cd, nullptr, commands(149), "Model 149 is a null table entry."},
        {"vertex count one more than declared", Cd, [](X& x) { x.set_u32(descriptor(x, 74) + 8, 55); }, commands(74),
         "Model 74 descriptor (55, 18, 13) differs from its declaration; extent not trusted."},
        {"normal count one less than declared", Floppy, [](X& x) { x.set_u32(descriptor(x, 75) + 16, 87); }, commands(75),
         "Model 75 descriptor (88, 87, 14) differs from its declaration; extent not trusted."},
        {"scale one more than declared", Shareware, [](X& x) { x.set_u32(descriptor(x, 465) + 20, 8); }, commands(465),
         "Model 465 descriptor (42, 36, 8) differs from its declaration; extent not trusted."},
        {"row not known to this build", Cd, nullptr, commands(200), "Model 200 descriptor (8, 2, 8) differs from its declaration; extent not trusted."},
        {"command pointer", Cd, [](X& x) { x.set_u32(descriptor(x, 4), 0); }, commands(4), "Command pointer precedes image base"},
        {"command program the decoder refuses", Cd, [](X& x) { x.set_u16(x.target(descriptor(x, 5)), 0x0010); }, commands(5),
         "Unsupported command 0x0010 at 0x0."},
        {"odd vertex count", Cd, [](X& x) { x.set_u32(descriptor(x, 10) + 8, 3); }, vertices(10), "Invalid bounded model vertex count/scale."},
        {"vertex count 130", Cd, [](X& x) { x.set_u32(descriptor(x, 10) + 8, 130); }, vertices(10), "Invalid bounded model vertex count/scale."},
        {"scale 32", Cd, [](X& x) { x.set_u32(descriptor(x, 10) + 20, 32); }, vertices(10), "Invalid bounded model vertex count/scale."},
        {"vertex pointer", Cd, [](X& x) { x.set_u32(descriptor(x, 10) + 4, 0); }, vertices(10), "Vertex pointer precedes image base"},
        {"vertex kind 30", Cd, [](X& x) { x.set_u8(x.target(descriptor(x, 10) + 4), 30); }, vertices(10),
         "Vertex pair 0: unsupported opcode 0x1e."},
        {"vertex that negates itself", Cd,
         [](X& x) { x.set(x.target(descriptor(x, 10) + 4) + 6, Bytes{5, 0, 0, 0, 3, 0}); }, vertices(10),
         "Cyclic/deep vertex dependency at 3."},
        {"odd normal count", Cd, [](X& x) { x.set_u32(descriptor(x, 10) + 16, 3); }, normals(10), "Invalid bounded model normal count."},
        {"normal count 258", Cd, [](X& x) { x.set_u32(descriptor(x, 10) + 16, 258); }, normals(10), "Invalid bounded model normal count."},
        {"normal pointer", Cd, [](X& x) { x.set_u32(descriptor(x, 11) + 12, 7); }, normals(11), "Normal pointer precedes image base"},
        {"normal anchored at a derived vertex", Cd, [](X& x) { x.set_u8(x.target(descriptor(x, 7) + 12), 2); }, normals(7),
         "Normal pair 1 requires an unsupported nonliteral anchor."},
        {"normals fail with the vertices", Cd, [](X& x) { x.set_u32(descriptor(x, 10) + 4, 0); }, normals(10),
         "Vertex pointer precedes image base"},
        {"collision pointer", Cd, [](X& x) { x.set_u32(descriptor(x, 5) + 52, 0x100); }, collision(5),
         "Collision pointer precedes the image base"},
        {"collision stream at the end of the file", Cd,
         [](X& x) { x.set_u32(descriptor(x, 5) + 52, x.image_base + end_data_with(x, {0, 0, 0x45, 1, 2}) + 2); }, collision(5),
         "Collision stream runs off the file"},
        {"collision stream without a lead", Cd,
         [](X& x) {
             // Puts the stream 300 bytes into a run of letters. The decoder looks backwards from
             // the stream for the zero word that starts its lead, and here it finds letters for as
             // far as it is willing to go.
             const std::uint32_t at = run_of_a(x) + 300;
             x.set(at, Bytes{0x45, 1, 2, 0, 0});
             // The pointer goes to the first byte of the stream, as in a good descriptor. The
             // zeros written behind the stream do not help, because the lead is sought in front of
             // it.
             x.set_u32(descriptor(x, 5) + 52, x.image_base + at);
         },
         collision(5), "Collision region chain is implausibly long"},
        {"collision stream of 65,538 bytes", Cd, nullptr, tiny([](const Bytes&) {
             Tiny t;
             // The zero word in front of the stream is its lead. Without it the search backwards
             // would fail first, with the text of the row above.
             Bytes stream = {0, 0};
             // Records of six bytes: 10,923 of them come to 65,538 bytes, the length in this row's
             // name, so 11,000 of them, 66,000 bytes, carry the stream beyond it.
             for (int i = 0; i < 11000; ++i) stream.insert(stream.end(), {0x81, 0, 0, 0, 0, 0});
             // Ends the stream properly, so that its length is refused and not a missing end.
             stream.push_back(0);
             const std::uint32_t s = t.image.allocate(stream.size());
             EXPECT_TRUE(t.image.put(s, stream).ok());
             Bytes d(64, 0);
             // Aims the collision pointer, the one nonzero field of this descriptor, two bytes
             // into the allocation, behind the lead. The parts are placed in the order stream,
             // descriptor, table because each of the later ones holds the address of the one
             // before.
             orv_core::le::set_u32(d, 52, orv_test::exe::kImageBase + s + 2);
             const std::uint32_t desc = t.image.allocate(64);
             EXPECT_TRUE(t.image.put(desc, d).ok());
             const std::uint32_t table = t.image.allocate(4);
             // A model table of one entry, which makes this model 0. put_pointer is given the
             // plain RVA, unlike the collision pointer above, where the image base is added by
             // hand.
             EXPECT_TRUE(t.image.put_pointer(table, desc).ok());
             return drop(embedded::decode_model_collision(t.write(), table, 0));
         }),
         "Collision stream is implausibly long"},
        {"far class 256", Cd, [](X& x) { x.set_u32(descriptor(x, 20) + 32, 256); x.set_u32(descriptor(x, 20) + 40, 256); }, object_dot(20),
         "Far class exceeds a byte."},
        {"dot class 256", Cd, [](X& x) { x.set_u32(descriptor(x, 20) + 40, 256); }, object_dot(20), "Dot class exceeds a byte."},
        {"object dot sprite without end marker", Cd, [](X& x) { x.set(of(x).object_dots.first + 18 * 4, Bytes(9, 0)); }, object_dots,
         "A dot sprite has no end marker."},
        {"object dot size map", Shareware, [](X& x) { x.set_u8(of(x).object_dots.second + 32, 1); }, object_dots,
         "A dot size map entry is out of range."},
        {"dot size 17", Cd, [](X& x) { x.set_u8(of(x).dots.dot_tables, 17); },
         [](const X& x) { return drop(embedded::decode_dot_tables(x.exe, of(x).dots.dot_tables)); }, "A dot size is out of range."},
        {"208 model names", Cd, [](X& x) { x.set_u32(of(x).names.model_names + 4 * 208, 0); }, model_names,
         format("Model string table at {:#x} holds only 208 entries.", 0xD1440)},
        {"a name that is not text ends the table", Floppy, [](X& x) { x.set_u8(x.target(of(x).names.model_names + 4 * 100), 9); },
         model_names, format("Model string table at {:#x} holds only 100 entries.", 0xD1444)},

        // ---- World and gameplay tables ----
        {"galaxy keys", Cd, [](X& x) { x.set_u32(of(x).galaxy.middle, 0xFFFFFFFF); }, galaxy,
         "galaxy tables: the special sector keys are not valid"},
        {"328 special systems", Cd, [](X& x) { x.set_u32(of(x).systems.systems + 432 + 54 * 328, 0); }, systems,
         "The galaxy table has only 328 records."},
        {"no terminating zero code", Cd, nullptr,
         [](const X& x) { return drop(embedded::decode_system_tables(x.exe, data_end(x) - 400)); },
         "The galaxy table has no terminating zero code."},
        {"market names past the file", Cd, nullptr,
         [](const X& x) {
             // One complete name, "G" with its zero, ends the file. The decoder wants 38 names, so
             // the second would start past the last byte.
             X y = x;
             return drop(embedded::decode_market_tables(y.exe, of(y).market.goods, end_data_with(y, {'G', 0})));
         },
         "market names run past the file"},
        {"market name at the end of the file", Cd, nullptr,
         [](const X& x) {
             // The same place at the end of the file, but now the second byte is a letter and not
             // a zero. The file runs out inside the name, which is a different error from running
             // out between names.
             X y = x;
             return drop(embedded::decode_market_tables(y.exe, of(y).market.goods, end_data_with(y, {'G', 'o'})));
         },
         "a market name is not terminated"},
        {"market name not printable", Cd, [](X& x) { x.set_u8(of(x).market.names + 1, 1); }, market,
         "market names are not 38 printable strings"},
        {"ship stats pointer", Cd, [](X& x) { x.set_u32(descriptor(x, 1) + 56, 0x30); }, ship_stats(1), "Ship stats pointer precedes image base"},
        {"sine table", Cd, [](X& x) { x.set_u32(of(x).model.sine_table + 4, 0xFFFFFFFF); },
         [](const X& x) { return drop(embedded::decode_sine_table(x.exe, of(x).model.sine_table)); },
         "Sine table must be a nonnegative increasing quarter wave from zero."},
        {"star material", Cd, [](X& x) { x.set_u32(of(x).stars.tables[0] + 8, 0x10000); },
         [](const X& x) { return drop(embedded::decode_star_point_tables(x.exe, of(x).stars.tables)); },
         "A star material is not a 16-bit word."},
        {"star shade nibble", Cd, [](X& x) { x.set_u8(of(x).lighting.star_shades + 100, 16); },
         [](const X& x) { return drop(embedded::decode_star_shades(x.exe, of(x).lighting.star_shades)); },
         "A shade table holds 8 nibble RGB colours (24 bytes)."},
        {"default light", Cd, [](X& x) { x.set_u32(of(x).lighting.default_lighting + 4, 30000); },
         [](const X& x) { return drop(embedded::decode_default_lighting(x.exe, of(x).lighting.default_lighting)); },
         "The default light is not a normalised direction."},
        {"second height map one byte off", Cd, [](X& x) { x.set_u32(of(x).terrain.tables + 471, x.u32(of(x).terrain.tables + 471) + 1); },
         terrain, "Terrain table height map pointer is not at its expected address"},
        {"first height map", Floppy, [](X& x) { x.set_u32(of(x).terrain.tables + 479, x.u32(of(x).terrain.tables + 471)); }, terrain,
         "Terrain table height map pointer is not at its expected address"},
        {"copy at 483 points at the first map", Cd, [](X& x) { x.set_u32(of(x).terrain.tables + 483, x.u32(of(x).terrain.tables + 479)); },
         terrain, "Terrain table height map pointer is not at its expected address"},
        {"code pointer group off by one", Cd,
         [](X& x) { x.set_u32(of(x).terrain.tables + 503 + 48 * 3, x.u32(of(x).terrain.tables + 503)); }, terrain,
         "Terrain table code pointers do not match the original layout"},
        {"code pointer below the image base", Shareware, [](X& x) { x.set_u32(of(x).terrain.tables + 1175 + 4 * 31, 0x10); }, terrain,
         "Terrain table code pointers do not match the original layout"},

        // ---- Glyph programs ----
        {"glyph slot 3", Cd, nullptr, glyphs(3), "Only model slots 0, 1 and 2 are font glyph sets."},
        {"glyph set of 129 vertices", Cd, [](X& x) { x.set_u32(descriptor(x, 1) + 8, 129); }, glyphs(1), "Invalid font model vertex count."},
        {"glyph set without programs", Cd, [](X& x) { x.set_u32(glyph_pointer(x, 2, 0), 0); }, glyphs(2),
         "Font set defines no glyph programs."},
        {"first glyph pointer not the lowest", Cd,
         [](X& x) {
             // Both pointers are read before either is written, or the first write would lose one
             // of them. After the swap the lowest address stands in slot 1. Programs are placed
             // relative to the one in slot 0, so a program below it would have a negative offset,
             // and the decoder refuses the set.
             const std::uint32_t a = x.u32(glyph_pointer(x, 0, 0)), b = x.u32(glyph_pointer(x, 0, 1));
             x.set_u32(glyph_pointer(x, 0, 0), b);
             x.set_u32(glyph_pointer(x, 0, 1), a);
         },
         glyphs(0), "The first glyph program is not the block start."},
        {"last glyph program", Cd, [](X& x) { x.set_u16(x.target(glyph_pointer(x, 2, 5)), 0x0010); }, glyphs(2),
         "Last glyph program: Unsupported command 0x0010 at 0x0."},
        {"glyph program", Floppy, [](X& x) { x.set_u16(x.target(glyph_pointer(x, 0, 0)), 0x0010); }, glyphs(0),
         format("Glyph program at {:#x}: Unsupported command 0x0010 at 0x0.",
                orv_test::exe::synthetic_exe(Floppy).offset(orv_test::exe::synthetic_exe(Floppy).target(
                    orv_test::exe::synthetic_exe(Floppy).descriptors[0] + 64)))},
        {"pen vertex", Cd, [](X& x) { x.set_u16(x.target(glyph_pointer(x, 2, 1)) + 12, 22 << 6); }, glyphs(2),
         format("Glyph program at {:#x} names an out-of-range pen vertex.",
                orv_test::exe::synthetic_exe(Cd).offset(orv_test::exe::synthetic_exe(Cd).target(
                    orv_test::exe::synthetic_exe(Cd).descriptors[2] + 68)))},
        {"newline vertex equal to the vertex count", Cd, [](X& x) { x.set_u8(descriptor(x, 0) + 60, 64); }, glyphs(0),
         "The font's newline vertex is out of range."},

        // ---- Bitmaps and texture tables ----
        {"palette byte 64", Cd, [](X& x) { x.set_u8(of(x).bitmaps.low_palette + 383, 64); }, bitmaps,
         "fixed low palette contains a non-six-bit component"},
        {"bitmap pointer", Cd, [](X& x) { x.set_u32(of(x).bitmaps.secondary + 4 * 7, 0); }, bitmaps, "bitmap pointer precedes image base"},
        {"width 321", Cd, [](X& x) { x.set_u16(x.target(of(x).bitmaps.secondary + 4 * 250) + 2, 321); }, bitmaps,
         format("secondary/250: unsupported bitmap header at {:#x}",
                orv_test::exe::synthetic_exe(Cd).offset(orv_test::exe::synthetic_exe(Cd).target(0x1AF7C0 + 4 * 250)))},
        {"height 0", Cd, [](X& x) { x.set_u8(x.target(of(x).bitmaps.primary + 4 * 12) + 1, 0); }, bitmaps,
         format("primary/12: unsupported bitmap header at {:#x}",
                orv_test::exe::synthetic_exe(Cd).offset(orv_test::exe::synthetic_exe(Cd).target(0x1AF640 + 4 * 12)))},
        {"flags 2", Floppy, [](X& x) { x.set_u8(x.target(of(x).bitmaps.primary), 2); }, bitmaps,
         format("primary/0: unsupported bitmap header at {:#x}",
                orv_test::exe::synthetic_exe(Floppy).offset(orv_test::exe::synthetic_exe(Floppy).target(0x1B069C)))},
        {"texture block header at primary 93", Cd,
         [](X& x) { x.set(x.target(of(x).bitmaps.primary + 4 * 93), Bytes{0, 0, 64, 0, 0, 0, 0, 0}); }, bitmaps,
         format("primary/93: unsupported bitmap header at {:#x}",
                orv_test::exe::synthetic_exe(Cd).offset(orv_test::exe::synthetic_exe(Cd).target(0x1AF640 + 4 * 93)))},
        {"texture block header at secondary 94", Cd,
         [](X& x) { x.set(x.target(of(x).bitmaps.secondary + 4 * 94), Bytes{0, 0, 64, 0, 0, 0, 0, 0}); }, bitmaps,
         format("secondary/94: unsupported bitmap header at {:#x}",
                orv_test::exe::synthetic_exe(Cd).offset(orv_test::exe::synthetic_exe(Cd).target(0x1AF7C0 + 4 * 94)))},
        {"pixels past the section", Cd,
         [](X& x) { x.set_u32(of(x).bitmaps.primary + 4 * 5, x.image_base + end_data_with(x, {0, 1, 1, 0, 0, 0, 0, 0})); }, bitmaps,
         "RVA refers outside file-backed PE DATA"},
        {"texture descriptor", Cd, [](X& x) { x.set_u8(of(x).texture.descriptors + 30 * 5 + 8, 16); },
         [](const X& x) { return drop(embedded::decode_texture_descriptors(x.exe, of(x).texture.descriptors)); },
         "Invalid texture descriptor 5."},
        {"colour map byte 129", Cd, [](X& x) { x.set_u8(of(x).texture.colour_map + 4095, 129); },
         [](const X& x) { return drop(embedded::decode_colour_map(x.exe, of(x).texture.colour_map)); },
         "Invalid 12-bit colour to low-palette map."},

        // ---- Mission scripts ----
        {"mission table past 4 GiB", Cd, nullptr,
         [](const X& x) { return drop(embedded::decode_mission_scripts(x.exe, 0x80000, 0xFFFFFF00, 105, 0, 0)); },
         "mission script table overflow"},
        {"scripts end before they start", Cd, nullptr,
         [](const X& x) {
             // With one mission the region ends at table + 4, while the start passed below is
             // table + 424, 420 bytes later. The table and the statics are the release's own, so
             // the order of start and end is what fails.
             const auto s = of(x).scripts;
             return drop(embedded::decode_mission_scripts(x.exe, s.table + 424, s.table, 1, s.static_start, 10));
         },
         "mission scripts end before they start"},
        {"optional header without relocations", Cd,
         [](X& x) {
             // Move the section table up behind an optional header of 128 bytes.
             const auto table = x.exe.begin() + static_cast<std::ptrdiff_t>(x.section_table);
             // Moves the two 40-byte section headers down by 96 bytes, the difference between the
             // usual 224-byte optional header and one of 128. The target ends 16 bytes before the
             // source begins, so the copy does not overlap itself.
             std::copy(table, table + 80, table - 96);
             // Sets the low byte of the optional header's size. In PE32 the relocation directory
             // is at bytes 136 to 143 of that header, so a size of 128 leaves it out but stays
             // above the minimum of 96. The section table is found from this size, so the move
             // above and this byte belong together.
             x.exe[x.pe_header + 20] = 128;
         },
         scripts, "PE optional header has no relocation directory"},
        {"relocation directory outside every section", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.pe_header + 160, 0x10); }, scripts,
         "PE relocation directory is outside every section"},
        {"relocation directory past the file", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.pe_header + 164, 0x100000); }, scripts,
         format("truncated PE range at {:#x}, length 1048576", orv_test::exe::synthetic_exe(Cd).relocations_offset)},
        {"relocation block of 4 bytes", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.relocations_offset + 4, 4); }, scripts,
         "bad PE relocation block"},
        {"relocation block past the directory", Cd,
         [](X& x) { orv_core::le::set_u32(x.exe, x.relocations_offset + 4, x.relocations_size + 2); }, scripts, "bad PE relocation block"},
        {"relocation type 10", Cd, [](X& x) { x.exe[x.relocations_offset + 9] = 0xA0; }, scripts, "unexpected PE relocation type 10"},
        // A block of size 0 ends the walk: no pointer of the region is relocated then.
        {"relocation block of size 0", Cd, [](X& x) { orv_core::le::set_u32(x.exe, x.relocations_offset + 4, 0); }, scripts,
         "mission 0 has no struct"},
        {"relocation straddling the region's end", Cd, nullptr,
         [](const X& x) {
             // Taking 2 from the table's address makes the region end at table + 418. The last of
             // the 105 pointers takes up table + 416 to 419, so it is half inside and half
             // outside, and its address is the one in the expected text.
             const auto s = of(x).scripts;
             return drop(embedded::decode_mission_scripts(x.exe, s.start, s.table - 2, 105, s.static_start, 10));
         },
         format("relocation at {:#x} straddles the script region", 0x8E0C4 + 4 * 104)},
        {"script pointer below the image base", Cd, [](X& x) { x.set_u32(of(x).scripts.table, 0x1234); }, scripts,
         format("script pointer at {:#x} is not an address", 0x8E0C4)},
        {"script pointer inside a static word", Floppy,
         [](X& x) { x.set_u32(of(x).scripts.table + 8, x.image_base + of(x).scripts.static_start + 6); }, scripts,
         format("script pointer at {:#x} goes to {:#x}", 0x8E0F8 + 8, 0x20BDE0 + 6)},
        {"script pointer past the statics", Shareware,
         [](X& x) { x.set_u32(of(x).scripts.table + 8, x.image_base + of(x).scripts.static_start + 40); }, scripts,
         format("script pointer at {:#x} goes to {:#x}", 0x8E28C + 8, 0x20C134 + 40)},
        {"mission without a record", Shareware,
         [](X& x) {
             // Both steps are needed. A word that is zero but still relocated would count as a
             // pointer below the image base and give the text "is not an address"; with its
             // relocation gone it is a plain zero, which means that the mission has no struct.
             x.set_u32(of(x).scripts.table + 4 * 7, 0);
             unrelocate(x, of(x).scripts.table + 4 * 7);
         },
         scripts,
         "mission 7 has no struct"},
        {"no missions", Shareware, nullptr,
         [](const X& x) {
             // The addresses are the release's own and the mission count is 0. The region then
             // ends where the mission table starts, still after its own start, so the error comes
             // from the count.
             const auto s = of(x).scripts;
             return drop(embedded::decode_mission_scripts(x.exe, s.start, s.table, 0, s.static_start, 10));
         },
         "bad mission script header"},
        {"bytes a correction replaces", Cd, [](X& x) { x.set_u8(script_rva(x, 1357), 0x18); }, scripts,
         "script correction at 0x54d does not match the imported data"},
        {"record at the region's end", Shareware,
         [](X& x) { x.set_u32(of(x).scripts.table + 4 * 104, x.image_base + of(x).scripts.table + 4 * 104); }, scripts,
         format("script read past the region at {:#x}", 0x8E28C + 4 * 104 + 8 - 0x801C4)},
        // Mission 2's entry is a bare go-to (mission 0's first opens the news journal).
        {"go to state -1", Shareware, [](X& x) { x.set_u32(script_rva(x, *x.script.entries[2][0]) + 1, 0xFFFFFFFF); }, scripts,
         "mission 2: bad state -1"},
        {"entry of 65,537 statements", Cd, nullptr, tiny([](const Bytes&) {
             orv_test::script::Mission m;
             // The long run is the entry code of the mission's one state, and its list of
             // conditions is empty. The next row turns this round, so that the two texts, entry
             // and condition body, show which of the two streams was being read.
             m.states.push_back({statements(65537).end(), {}});
             const auto t = tiny_script(m);
             return drop(embedded::decode_mission_scripts(t.exe, t.start, t.table, 1, t.statics, 1));
         }),
         "mission 0 entry: statement stream does not end"},
        {"condition body of 65,537 statements", Cd, nullptr, tiny([](const Bytes&) {
             orv_test::script::Mission m;
             // The entry code is empty here, so the decoder gets past it and reaches the
             // condition. The condition tests the constant 1 and then has the 65,537 statements as
             // its body, which end() closes.
             m.states.push_back({orv_test::script::Code().end(), {orv_test::script::Code().constant(1).then(statements(65537)).end()}});
             const auto t = tiny_script(m);
             return drop(embedded::decode_mission_scripts(t.exe, t.start, t.table, 1, t.statics, 1));
         }),
         "mission 0 condition body: statement stream does not end"},
    };
    return rows;
}

// Runs the rows in order inside one test. The ASSERT lines leave the test at the first row that
// gives no error at all, and the rows after it do not run; a wrong text is an EXPECT, so the loop
// goes on and shows the other rows too.
TEST(DecoderErrors, EachRowGivesItsText) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row. Mutations would otherwise pile up, and a later row would fail
        // on an earlier row's damage.
        X x = orv_test::exe::synthetic_exe(c.release);
        ASSERT_FALSE(x.exe.empty());
        // The test for an empty function matters: calling a std::function made from nullptr throws
        // std::bad_function_call.
        if (c.mutate) c.mutate(x);
        const Result<void> r = c.call(x);
        // Must come before the text is read, since a result that is ok holds no error to compare.
        ASSERT_FALSE(r.ok()) << "no error";
        EXPECT_EQ(r.error().text, c.want);
    }
}

}  // namespace
