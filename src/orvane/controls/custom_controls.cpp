/*
 * Keeps a list of inputs for each action, stored under the action's name, and turns the inputs
 * held now into the window keys those actions deliver. Lists come from the default table, from
 * config text or from single edits, and these paths keep a list within kMaxInputsPerAction. An
 * action with no entry and one with an empty list behave alike when written out or delivered:
 * neither has an input.
 */
#include "orvane/controls/custom_controls.hpp"

#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>

namespace orvane::controls {
namespace {

// A vector does not let the compiler deduce T through the span, so callers that pass one name the
// type, as in contains<Input>(list, input).
template <class T>
bool contains(std::span<const T> list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Several actions may deliver the same key; it is listed once.
void add_once(input::KeyList& list, input::WindowKey key) {
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

}  // namespace

std::vector<Input> CustomControls::defaults_for(input::Action action) {
    const input::ActionRow& row = input::action_row(action);
    std::vector<Input> out;
    for (input::WindowKey key : row.modern.view()) out.push_back(Input::key(key));
    if (row.pad) out.push_back(Input::pad(*row.pad));
    // The pad input was added last, so it is the first to go when the list is too long.
    if (out.size() > kMaxInputsPerAction) out.erase(out.begin() + kMaxInputsPerAction, out.end());
    return out;
}

CustomControls CustomControls::modern() {
    CustomControls out;
    for (const input::ActionRow& row : input::kActions) out.actions[std::string(row.name)] = defaults_for(row.action);
    return out;
}

// An unknown action name is ignored. A known one has its list replaced, not extended, and a value
// without a readable input stores an empty list just as "none" does.
void CustomControls::set_from_config(std::string_view name, std::string_view value) {
    if (!input::action_from_name(name)) return;
    std::vector<Input> list;
    if (orv_core::text::trim(value) != "none") {
        for (std::string_view piece : orv_core::lines::fields(value, '|')) {
            if (list.size() == kMaxInputsPerAction) break;
            // Unreadable pieces and repeats are skipped without using up a place, so later pieces
            // can still fill the list.
            if (auto input = Input::parse(piece); input && !contains<Input>(list, *input)) list.push_back(*input);
        }
    }
    actions[std::string(name)] = std::move(list);
}

std::string CustomControls::to_config() const {
    std::string out;
    for (const input::ActionRow& row : input::kActions) {
        out += "custom.";
        out += row.name;
        out += '=';
        auto it = actions.find(std::string(row.name));
        // Writes "none" rather than leaving the line out, so that reading the text back clears the
        // action instead of leaving whatever list it had.
        if (it == actions.end() || it->second.empty()) {
            out += "none";
        } else {
            for (std::size_t i = 0; i < it->second.size(); ++i) {
                if (i > 0) out += '|';
                out += it->second[i].to_text();
            }
        }
        out += '\n';
    }
    return out;
}

bool CustomControls::uses(const Input& input) const {
    for (const auto& [name, list] : actions)
        if (contains<Input>(list, input)) return true;
    return false;
}

// The span points into the stored list: adding to, removing from or resetting that action can
// leave it dangling.
std::span<const Input> CustomControls::get(input::Action action) const {
    auto it = actions.find(std::string(input::action_name(action)));
    if (it == actions.end()) return {};
    return it->second;
}

bool CustomControls::add(input::Action action, const Input& input) {
    std::vector<Input>& list = actions[std::string(input::action_name(action))];
    // Refuses a full list or a repeat. Indexing the map above has by then created an empty list
    // for an action that had no entry.
    if (list.size() >= kMaxInputsPerAction || contains<Input>(list, input)) return false;
    list.push_back(input);
    return true;
}

// A position past the end does nothing. Later inputs move down by one, so positions taken earlier
// no longer fit.
void CustomControls::remove(input::Action action, std::size_t position) {
    auto it = actions.find(std::string(input::action_name(action)));
    if (it == actions.end() || position >= it->second.size()) return;
    it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(position));
}

void CustomControls::reset(input::Action action) { actions[std::string(input::action_name(action))] = defaults_for(action); }

bool CustomControls::changed() const { return *this != modern(); }

std::vector<input::Action> CustomControls::also_used_by(input::Action action, const Input& input) const {
    // Both presets bind C to chaff and to centring the map: the DOS game tells them apart by
    // context, so that pair is no conflict.
    auto shared_by_design = [](input::Action a, input::Action b) {
        return (a == input::Action::Chaff && b == input::Action::MapCentre) ||
               (a == input::Action::MapCentre && b == input::Action::Chaff);
    };
    std::vector<input::Action> out;
    for (const input::ActionRow& row : input::kActions) {
        // The action itself is skipped, as its own use of the input is no conflict.
        if (row.action == action || shared_by_design(action, row.action)) continue;
        if (contains(get(row.action), input)) out.push_back(row.action);
    }
    return out;
}

Delivery CustomControls::deliver(std::span<const input::WindowKey> keys_down, std::span<const input::WindowKey> pressed,
                                 std::span<const Input> current, std::span<const Input> previous) const {
    Delivery out;
    for (const input::ActionRow& row : input::kActions) {
        auto it = actions.find(std::string(row.name));
        if (it == actions.end() || it->second.empty()) continue;
        bool active = false, went_down = false;
        for (const Input& in : it->second) {
            if (in.kind() == Input::Kind::Key) {
                active |= contains(keys_down, in.key_code());
                // For keys the caller says which went down; the other inputs have no such list, so
                // their press is worked out from the two snapshots.
                went_down |= contains(pressed, in.key_code());
            } else if (contains(current, in)) {
                active = true;
                // A press is an input in current but not in previous: the first call reports it as
                // held and pressed, and the next, with it in both, as held alone.
                went_down |= !contains(previous, in);
            }
        }
        // A key in pressed but not in keys_down delivers nothing unless another input of the
        // action is held, so what is pressed is also in held.
        if (!active) continue;
        add_once(out.held, row.delivery);
        if (went_down) add_once(out.pressed, row.delivery);
    }
    return out;
}

}  // namespace orvane::controls
