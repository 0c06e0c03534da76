// Builders of the navigator's save records: each nested record with every field set to a
// value of its own, a smallest top record (its 8 required keys) and a full one that passes
// `validate` and exercises every nested record (two offers, boards, pair boards, a
// transit, deadlines, a canister, a surface site and an orbit site, a sequence, a landing, a new game), the JSON of a record,
// and the full record's array form, written value by value in declaration order.
#pragma once

#include "orvane/navigation/navigator_save.hpp"

#include <cstdint>
#include <string>

namespace orv_test::navigation {

// The system the full record stands in.
inline constexpr std::uint32_t kSaveSystem = 7 | (3u << 13);

orvane::navigation::NewGameState new_game_record();  // start type 0
orvane::navigation::SavedMarket saved_market(std::uint32_t code, std::size_t station);  // 33 goods
orvane::navigation::StationOffers offers_record(std::uint32_t code);  // one post, two hulls
orv_core::objects::Orbiter orbiter_record();  // a station's orbit, all fields set
orvane::navigation::NavigatorContinuationSave continuation_record();
orvane::navigation::NavigatorRuntimeSave runtime_record();

// The 8 required keys: system kSaveSystem, clock 100 days, start clock 90 days, altitude
// 50,000; the rest none, false or empty.
orvane::navigation::NavigatorSave minimal_record();
orvane::navigation::NavigatorSave full_record();

// The compact JSON of any record of the navigator's save.
template <class T>
std::string json_of(const T& record) {
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    orv_core::json::Codec<T>::write(w, record);
    return w.text().value();
}

// The top record as an array of its 31 values, its runtime and continuation records as
// arrays too, the other nested records in their object form.
std::string array_form(const orvane::navigation::NavigatorSave& record);
// The continuation record as an array of its first `values` values (at most 19).
std::string continuation_array_form(const orvane::navigation::NavigatorContinuationSave& record,
                                    std::size_t values = 19);

}  // namespace orv_test::navigation
