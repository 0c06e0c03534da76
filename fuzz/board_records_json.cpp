// Fuzzes the readers of the saved advert and board lists. The first byte picks the list
// (posts, destinations, board triples, jobs, the remembered seeds); the rest is its JSON.
// An accepted list must write and read back equal, and the posts and board entries must
// turn into offers and posts whatever values they hold.
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/missions/missions.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace orv_core;

// Sends the input to one of five list readers, picked by its first byte, and puts each through the
// same check: read the JSON, write the value, read that text again and compare. Text that the
// first read refuses ends the run quietly; a failed write, a failed second read or an unequal
// value aborts. The use callback gets the value only after that check, and for posts and board
// entries it turns them into offers and posts against a fixed world.
template <class T>
void round_trip(std::string_view text, Result<T> (*read)(json::Reader&), void (*write)(json::Writer&, const T&),
                void (*use)(const T&)) {
    auto value = json::read_document<T>(text, [&](json::Reader& r) { return read(r); });
    if (!value) return;
    json::Writer w;
    write(w, *value);
    const auto written = w.document();
    // The writer can fail too, and for a value the reader has just accepted that counts as a
    // finding.
    if (!written) std::abort();
    auto again = json::read_document<T>(*written, [&](json::Reader& r) { return read(r); });
    if (!again || !(*again == *value)) std::abort();
    use(*value);
}

// The same world on every run, so that an outcome depends on the input's bytes alone.
bulletin::World fuzz_world() {
    bulletin::World w;
    w.name = "Fuzzhold";
    w.system = 7;
    w.destinations.push_back({8, "Near", 4, 2});
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without this, data[0] would be read past the end and size - 1 would wrap to a huge length.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A first byte of 7 gives 7 % 5 = 2, the board triples.
    switch (data[0] % 5) {
        case 0:
            // The list type is spelled out because it cannot be deduced from a lambda; once it is
            // fixed, the lambda converts to the plain function pointer, which it can do only while
            // it captures nothing. The world is therefore built inside.
            round_trip<std::vector<bulletin::Post>>(text, bulletin::read_posts, bulletin::write_posts, [](const auto& posts) {
                const auto w = fuzz_world();
                for (const auto& p : posts) {
                    (void)missions::offer(p, w);
                    (void)bulletin::render_bytes(p.text, p.vars, w);
                }
            });
            break;
        case 1:
            round_trip<std::vector<bulletin::Destination>>(text, bulletin::read_destinations, bulletin::write_destinations,
                                                           [](const auto&) {});
            break;
        case 2:
            round_trip<std::vector<bbs::BoardTriple>>(text, bbs::read_board_triples, bbs::write_board_triples,
                                                      [](const auto& triples) {
                                                          const auto w = fuzz_world();
                                                          // Turns any number into text, so no commodity number
                                                          // in the input can fall outside a name table.
                                                          const bulletin::CommodityName name = [](std::uint32_t n) {
                                                              return std::to_string(n);
                                                          };
                                                          for (const auto& t : triples)
                                                              for (const auto& raw : t.board.entries)
                                                                  (void)bulletin::post_from_raw(raw, 1, w, name);
                                                      });
            break;
        case 3:
            round_trip<std::vector<bbs::Job>>(text, bbs::read_jobs, bbs::write_jobs, [](const auto&) {});
            break;
        // Only remainder 4 arrives here.
        default:
            round_trip<bbs::Remembered>(text, bbs::read_remembered, bbs::write_remembered, [](const auto&) {});
            break;
    }
    return 0;
}
