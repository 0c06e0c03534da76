#include "orvane/controls/custom_controls.hpp"

#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>

namespace orvane::controls {
namespace {

template <class T>
bool contains(std::span<const T> list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void add_once(input::KeyList& list, input::WindowKey key) {
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

}  // namespace

std::vector<Input> CustomControls::defaults_for(input::Action action) {
    const input::ActionRow& row = input::action_row(action);
    std::vector<Input> out;
    for (input::WindowKey key : row.modern.view()) out.push_back(Input::key(key));
    if (row.pad) out.push_back(Input::pad(*row.pad));
    if (out.size() > kMaxInputsPerAction) out.erase(out.begin() + kMaxInputsPerAction, out.end());
    return out;
}

CustomControls CustomControls::modern() {
    CustomControls out;
    for (const input::ActionRow& row : input::kActions) out.actions[std::string(row.name)] = defaults_for(row.action);
    return out;
}

void CustomControls::set_from_config(std::string_view name, std::string_view value) {
    if (!input::action_from_name(name)) return;
    std::vector<Input> list;
    if (orv_core::text::trim(value) != "none") {
        for (std::string_view piece : orv_core::lines::fields(value, '|')) {
            if (list.size() == kMaxInputsPerAction) break;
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
                went_down |= contains(pressed, in.key_code());
            } else if (contains(current, in)) {
                active = true;
                went_down |= !contains(previous, in);
            }
        }
        if (!active) continue;
        add_once(out.held, row.delivery);
        if (went_down) add_once(out.pressed, row.delivery);
    }
    return out;
}

}  // namespace orvane::controls
