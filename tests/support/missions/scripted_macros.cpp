/*
 * Answers bracket-macro queries with canned values, so a test can predict the text built from
 * them. Numbers come from fields the test sets beforehand, names are fixed strings or spell out
 * their arguments, and nothing is looked up. The methods seed, query, select_system and
 * reset_random_word also append a line to calls, in call order; the rest leave no trace there.
 */
#include "support/missions/scripted_macros.hpp"

namespace orv_test::missions {

using std::to_string;

std::uint32_t ScriptedMacros::seed(std::uint8_t letter, std::int32_t number) {
    calls.push_back("seed " + std::string(1, static_cast<char>(letter)) + " " + to_string(number));
    // Each R call uses up one seed whatever the number: with random_seeds {7, 9} three calls give
    // 7, 9 and 0.
    if (letter == 'R') {
        if (random_seeds.empty()) return 0;
        const std::uint32_t s = random_seeds.front();
        random_seeds.pop_front();
        return s;
    }
    if (letter == 'G') return random_word;
    // The sign is tested before the cast, as a negative number would turn into a huge index. With
    // words {5, 6}, number 1 gives 6, while 2 and -1 give 0.
    return number >= 0 && static_cast<std::size_t>(number) < words.size() ? words[static_cast<std::size_t>(number)] : 0;
}

std::string ScriptedMacros::query(std::uint32_t seed, std::string_view name) {
    calls.push_back("query " + to_string(seed) + " " + std::string(name));
    // The answer is the name in angle brackets; the seed shows up only in calls.
    std::string out = "<";
    out.append(name).push_back('>');
    return out;
}

std::string ScriptedMacros::commander() { return "Tarvel Oronde"; }
std::int64_t ScriptedMacros::cash() { return cash_tenths; }
std::uint32_t ScriptedMacros::today() { return day; }

std::string ScriptedMacros::name(std::uint32_t kind, std::uint32_t seed) {
    return "name" + to_string(kind) + ":" + to_string(seed);
}

std::string ScriptedMacros::date(std::uint32_t d) { return "day" + to_string(d); }
std::string ScriptedMacros::ostrel_rating() { return "Steady"; }
std::string ScriptedMacros::military_rank(std::uint32_t navy) { return "rank" + to_string(navy); }
std::string ScriptedMacros::ship_model_name() { return "Quillon"; }
std::uint32_t ScriptedMacros::ship_seed() { return 4242; }
std::string ScriptedMacros::model_name(std::uint32_t index) { return "model" + to_string(index); }
std::string ScriptedMacros::current_system_name() { return "Hethra"; }

std::uint32_t ScriptedMacros::select_system(std::uint32_t seed, std::optional<std::int32_t> number,
                                            std::string_view argument) {
    // A missing number is logged as "-", which keeps it apart from 0, and the quotes make an empty
    // argument visible.
    calls.push_back("select " + to_string(seed) + " " + (number ? to_string(*number) : std::string("-")) + " '" +
                    std::string(argument) + "'");
    return selected_system;
}

std::string ScriptedMacros::system_name(std::uint32_t system) { return "sys" + to_string(system); }

std::string ScriptedMacros::system_object_name(std::uint32_t seed, std::uint32_t system) {
    return "object" + to_string(seed) + "@" + to_string(system);
}

std::string ScriptedMacros::system_place_name(std::uint32_t seed, std::uint32_t system) {
    return "place" + to_string(seed) + "@" + to_string(system);
}

void ScriptedMacros::reset_random_word(std::int32_t index) { calls.push_back("reset " + to_string(index)); }

}  // namespace orv_test::missions
