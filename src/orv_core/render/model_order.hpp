// The depth order of one model execution: primitives are filed under depth keys, in
// groups and nested blocks as the model program states them, and handed back far first.
// Equal keys keep their filing order (painter's order without a z-buffer).
#pragma once

#include "orv_core/base/result.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace orv_core::model_order {

template <class T>
struct Entry;

// The items of one entry in push order, or the whole entry list of a closed nested block.
template <class T>
using Content = std::variant<std::vector<T>, std::vector<Entry<T>>>;

template <class T>
struct Entry {
    Content<T> content;
    std::uint32_t key = 0;
};

// Sorts one entry list by key, largest first and stable, and appends its items (nested
// blocks flattened at their place) to `out`, each with the key of its innermost entry.
template <class T>
void flatten(std::vector<Entry<T>>& list, std::vector<std::pair<std::uint32_t, T>>& out) {
    std::stable_sort(list.begin(), list.end(), [](const Entry<T>& a, const Entry<T>& b) { return a.key > b.key; });
    for (Entry<T>& e : list) {
        if (auto* nested = std::get_if<std::vector<Entry<T>>>(&e.content)) {
            flatten(*nested, out);
        } else {
            for (T& item : std::get<std::vector<T>>(e.content)) out.emplace_back(e.key, std::move(item));
        }
    }
}

template <class T>
class Order {
public:
    static constexpr std::uint64_t kModelBudget = 4096;

    explicit Order(std::uint64_t budget = kModelBudget) : budget_(budget) { levels_.emplace_back(); }

    // Files one item: into the open group when there is one, else as an entry of its own.
    Result<void> push(std::uint32_t key, T item) {
        ORV_TRY_VOID(count());
        ++items_;
        auto& top = levels_.back();
        if (group_open_) {
            if (auto* items = std::get_if<std::vector<T>>(&top[group_index_].content)) {
                items->push_back(std::move(item));
                return {};
            }
        }
        top.push_back(Entry<T>{std::vector<T>{}, key});
        std::get<std::vector<T>>(top.back().content).push_back(std::move(item));
        return {};
    }

    // Opens a group with a key (moving the open group to it), or closes the open group.
    Result<void> group(bool open, std::uint32_t key) {
        ORV_TRY_VOID(count());
        if (!open) {
            group_open_ = false;
            return {};
        }
        auto& top = levels_.back();
        top.push_back(Entry<T>{std::vector<T>{}, key});
        group_open_ = true;
        group_index_ = top.size() - 1;
        return {};
    }

    // Opens a nested block with a key, or closes the innermost one (the key is ignored).
    Result<void> nested(bool open, std::uint32_t key) {
        ORV_TRY_VOID(count());
        group_open_ = false;
        if (open) {
            levels_.emplace_back();
            block_keys_.push_back(key);
            return {};
        }
        if (block_keys_.empty() || levels_.size() <= 1) return Error{"Nested depth block closed without one open."};
        std::vector<Entry<T>> list = std::move(levels_.back());
        levels_.pop_back();
        const std::uint32_t block_key = block_keys_.back();
        block_keys_.pop_back();
        levels_.back().push_back(Entry<T>{std::move(list), block_key});
        return {};
    }

    // Every item with the key of the entry that holds it, in drawing order (far first).
    Result<std::vector<std::pair<std::uint32_t, T>>> finish_with_keys() && {
        if (group_open_) return Error{"Depth-order group is still open."};
        if (levels_.size() > 1) return Error{"Nested depth block is still open."};
        std::vector<std::pair<std::uint32_t, T>> out;
        out.reserve(items_);
        flatten(levels_.front(), out);
        return out;
    }

    std::uint64_t operations() const { return operations_; }

private:
    Result<void> count() {
        if (operations_ >= budget_) return Error{"Depth-order operation budget exhausted."};
        ++operations_;
        return {};
    }

    std::vector<std::vector<Entry<T>>> levels_;
    std::vector<std::uint32_t> block_keys_;
    bool group_open_ = false;
    std::size_t group_index_ = 0;
    std::uint64_t operations_ = 0;
    std::uint64_t budget_;
    std::size_t items_ = 0;
};

}  // namespace orv_core::model_order
