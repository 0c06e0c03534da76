/*
 * Lays out terrain entries in one word array and hands it out as batches with a header, key and
 * index, for each chosen entry. Entries are appended first, cut may then shorten the words, and
 * batch copies the result.
 */
#include "support/model_viewer/terrain_records.hpp"

namespace orv_test::model_viewer {

std::uint32_t TerrainQueue::entry(std::uint32_t key, const std::vector<std::uint32_t>& record) {
    const auto index = static_cast<std::uint32_t>(words_.size());
    words_.push_back(key);
    // Links to the entry before: after a first entry with a 3-word record, the second sits at
    // index 5 with link 0xF2000000, and a third links with 0xF2000005.
    words_.push_back(entries_.empty() ? 0 : 0xF2000000 | entries_.back());
    words_.insert(words_.end(), record.begin(), record.end());
    entries_.push_back(index);
    return index;
}

std::uint32_t TerrainQueue::entry(std::uint32_t key, std::initializer_list<std::uint32_t> record) {
    return entry(key, std::vector<std::uint32_t>(record));
}

TerrainQueue& TerrainQueue::cut(std::size_t words) {
    // `words` must not exceed the current size. The entry indices stay, so a cut must leave the
    // keys of entries that are batched later.
    words_.resize(words_.size() - words);
    return *this;
}

orvane::model_viewer::SurfaceBatch TerrainQueue::batch(const std::vector<std::uint32_t>& entries) const {
    orvane::model_viewer::SurfaceBatch out{words_, {}};
    for (std::uint32_t index : entries) out.headers.emplace_back(words_[index], index);
    return out;
}

orvane::model_viewer::SurfaceBatch TerrainQueue::batch() const {
    return batch(std::vector<std::uint32_t>(entries_.rbegin(), entries_.rend()));
}

}  // namespace orv_test::model_viewer
