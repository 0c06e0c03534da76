// A bracket-macro object whose answers are set by the test and which records every call
// in order ("seed R 0", "select 5 ''", "reset -2"...), so a test can check both what was
// written and what was asked.
#pragma once

#include "orv_core/script/brackets.hpp"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace orv_test::missions {

class ScriptedMacros : public orv_core::script::brackets::Macros {
public:
    std::deque<std::uint32_t> random_seeds;  // class R, in order; 0 once they run out
    std::vector<std::uint32_t> words;        // class L: entry n, 0 outside the list
    std::uint32_t random_word = 0;           // class G, whatever the number
    std::int64_t cash_tenths = 0;
    std::uint32_t day = 0;
    std::uint32_t selected_system = 0;  // what select_system answers
    std::vector<std::string> calls;

    std::uint32_t seed(std::uint8_t letter, std::int32_t number) override;
    std::string query(std::uint32_t seed, std::string_view name) override;
    std::string commander() override;
    std::int64_t cash() override;
    std::uint32_t today() override;
    std::string name(std::uint32_t kind, std::uint32_t seed) override;
    std::string date(std::uint32_t day) override;
    std::string ostrel_rating() override;
    std::string military_rank(std::uint32_t navy) override;
    std::string ship_model_name() override;
    std::uint32_t ship_seed() override;
    std::string model_name(std::uint32_t index) override;
    std::string current_system_name() override;
    std::uint32_t select_system(std::uint32_t seed, std::optional<std::int32_t> number,
                                std::string_view argument) override;
    std::string system_name(std::uint32_t system) override;
    std::string system_object_name(std::uint32_t seed, std::uint32_t system) override;
    std::string system_place_name(std::uint32_t seed, std::uint32_t system) override;
    void reset_random_word(std::int32_t index) override;
};

}  // namespace orv_test::missions
