/*
 * Converts place boards, jobs and remembered name seeds to and from JSON. Records with named
 * fields go through one member table for both directions, while the ship pair and the board triple
 * are written by hand as arrays without keys. For those two the order of the writes and the index
 * tests in the reader must be changed together. The list functions at the end pass whole
 * containers to the codecs.
 */
#include "orv_core/missions/bbs.hpp"

#include "orv_core/json/members.hpp"

namespace orv_core::bbs {
namespace {

using json::member;

// Writing and reading both take this table, so a key cannot be spelt differently in the two
// directions.
const auto kRawMembers = json::Members{
    "Raw",
    member("code", &Raw::code),
    member("args", &Raw::args),
};

const auto kBoardMembers = json::Members{
    "Board",
    member("entries", &Board::entries),
    member("flags", &Board::flags),
    member("ships", &Board::ships),
};

const auto kJobMembers = json::Members{
    "Job",
    member("code", &Job::code),     member("system", &Job::system), member("date", &Job::date),
    member("money", &Job::money),   member("text", &Job::text),     member("word", &Job::word),
};

// `T` cannot be deduced from the arguments, so callers name it; the type of the table is deduced.
// The record starts with the defaults of its declaration.
template <class T>
Result<T> read_with(const auto& members, json::Reader& in) {
    T record;
    ORV_TRY_VOID(members.read(in, record));
    return record;
}

}  // namespace

void Raw::write_json(json::Writer& out) const { kRawMembers.write(out, *this); }
Result<Raw> Raw::read_json(json::Reader& in) { return read_with<Raw>(kRawMembers, in); }

void Ship::write_json(json::Writer& out) const {
    // Position alone tells the two numbers apart: seed 7 with model 12 becomes [7, 12].
    out.begin_array();
    out.integer(seed);
    out.integer(model);
    out.end_array();
}

Result<Ship> Ship::read_json(json::Reader& in) {
    Ship ship;
    // The callback fills `ship` by reference, once for k = 0 and once for k = 1; an array with one
    // value fails as an invalid length.
    ORV_TRY_VOID(in.read_fixed(2, "a tuple of size 2", [&](json::Reader& r, std::size_t k) -> Result<void> {
        if (k == 0) return json::Codec<std::uint16_t>::read(r, ship.seed);
        return json::Codec<std::uint32_t>::read(r, ship.model);
    }));
    return ship;
}

void Board::write_json(json::Writer& out) const { kBoardMembers.write(out, *this); }
Result<Board> Board::read_json(json::Reader& in) { return read_with<Board>(kBoardMembers, in); }

void BoardTriple::write_json(json::Writer& out) const {
    out.begin_array();
    out.integer(system);
    out.integer(station);
    // The board writes itself as the third element, an object inside the array, as in [3, 8,
    // {...}].
    board.write_json(out);
    out.end_array();
}

Result<BoardTriple> BoardTriple::read_json(json::Reader& in) {
    BoardTriple triple;
    ORV_TRY_VOID(in.read_fixed(3, "a tuple of size 3", [&](json::Reader& r, std::size_t k) -> Result<void> {
        if (k == 0) return json::Codec<std::uint32_t>::read(r, triple.system);
        if (k == 1) return json::Codec<std::uint64_t>::read(r, triple.station);
        // With a count of 3, only k = 2 is left here.
        return json::Codec<Board>::read(r, triple.board);
    }));
    return triple;
}

void Job::write_json(json::Writer& out) const { kJobMembers.write(out, *this); }
Result<Job> Job::read_json(json::Reader& in) { return read_with<Job>(kJobMembers, in); }

void write_board_triples(json::Writer& out, const std::vector<BoardTriple>& triples) {
    // The header only forward-declares the reader and the writer, so the codec templates stay in
    // this file and callers do not need them.
    json::Codec<std::vector<BoardTriple>>::write(out, triples);
}

Result<std::vector<BoardTriple>> read_board_triples(json::Reader& in) {
    std::vector<BoardTriple> triples;
    ORV_TRY_VOID(json::Codec<std::vector<BoardTriple>>::read(in, triples));
    return triples;
}

void write_jobs(json::Writer& out, const std::vector<Job>& jobs) { json::Codec<std::vector<Job>>::write(out, jobs); }

Result<std::vector<Job>> read_jobs(json::Reader& in) {
    std::vector<Job> jobs;
    ORV_TRY_VOID(json::Codec<std::vector<Job>>::read(in, jobs));
    return jobs;
}

void write_remembered(json::Writer& out, const Remembered& remembered) {
    // Empty slots are written as 0 in their place, so each seed keeps its index: 5, 0, 9, 0 stays
    // in that order. The array type must match `Remembered::slots`, here and in the reader.
    json::Codec<std::array<std::uint32_t, 4>>::write(out, remembered.slots);
}

Result<Remembered> read_remembered(json::Reader& in) {
    using Slots = std::array<std::uint32_t, 4>;
    Remembered remembered;
    ORV_TRY_VOID(json::Codec<Slots>::read(in, remembered.slots));
    return remembered;
}

}  // namespace orv_core::bbs
