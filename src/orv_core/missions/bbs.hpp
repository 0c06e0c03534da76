// Place boards: the compact advert entries of a place's board (from which the bulletin
// makes its posts), the board with its one-of-a-kind flags and ships for sale, the board
// triple that keys a board by system and station, the navigator's jobs and the name seeds
// the board generator remembers. The records and their JSON form; the navigator saves the
// lists through the writers and readers here.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::bbs {

// Board flags: the one-of-a-kind adverts a board holds.
inline constexpr std::uint8_t kGenuineGoods = 0x01;
inline constexpr std::uint8_t kFakeGoods = 0x02;
inline constexpr std::uint8_t kFederalMilitary = 0x04;
inline constexpr std::uint8_t kImperialNavy = 0x08;

// One advert entry; code 0 marks an entry taken off and not replaced.
struct Raw {
    std::uint32_t code = 0;  // a post made from it takes the low 16 bits
    std::array<std::uint32_t, 5> args{};

    void write_json(json::Writer& out) const;
    static Result<Raw> read_json(json::Reader& in);

    friend bool operator==(const Raw&, const Raw&) = default;
};

// A ship for sale: the seed drawn with it and its model index. Written as [seed, model].
struct Ship {
    std::uint16_t seed = 0;
    std::uint32_t model = 0;

    void write_json(json::Writer& out) const;
    static Result<Ship> read_json(json::Reader& in);

    friend bool operator==(const Ship&, const Ship&) = default;
};

struct Board {
    std::vector<Raw> entries;  // board order
    std::uint8_t flags = 0;
    std::vector<Ship> ships;

    void write_json(json::Writer& out) const;
    static Result<Board> read_json(json::Reader& in);

    friend bool operator==(const Board&, const Board&) = default;
};

// A board keyed by its system and station index. Written as [system, station, board].
struct BoardTriple {
    std::uint32_t system = 0;
    std::uint64_t station = 0;  // the station's position in the system's body list
    Board board;

    void write_json(json::Writer& out) const;
    static Result<BoardTriple> read_json(json::Reader& in);

    friend bool operator==(const BoardTriple&, const BoardTriple&) = default;
};

struct Job {
    std::uint32_t code = 0;    // 38996 delivery; 38997..38999 strikes
    std::uint32_t system = 0;  // where it is to be done
    std::uint32_t date = 0;    // the day by which it is to be done
    std::uint32_t money = 0;
    std::uint32_t text = 0;  // message id of its description
    std::uint32_t word = 0;  // a random word made with it

    void write_json(json::Writer& out) const;
    static Result<Job> read_json(json::Reader& in);

    friend bool operator==(const Job&, const Job&) = default;
};

// Four name seeds, 0 for an empty slot. Written as an array of four numbers.
struct Remembered {
    std::array<std::uint32_t, 4> slots{};

    friend bool operator==(const Remembered&, const Remembered&) = default;
};

void write_board_triples(json::Writer& out, const std::vector<BoardTriple>& triples);
Result<std::vector<BoardTriple>> read_board_triples(json::Reader& in);
void write_jobs(json::Writer& out, const std::vector<Job>& jobs);
Result<std::vector<Job>> read_jobs(json::Reader& in);
void write_remembered(json::Writer& out, const Remembered& remembered);
Result<Remembered> read_remembered(json::Reader& in);

}  // namespace orv_core::bbs
