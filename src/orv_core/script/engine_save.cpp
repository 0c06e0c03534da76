// The save form of the script engine: its word stores, instance slots, timers,
// subscriptions and menu, written whole. The readers take the sizes as saved; the engine's
// operations check every slot and word number against them. A subscription count above
// kMaxSubscriptionCount is refused: the engine never makes one, and each raise would run
// its condition that many times.
#include "orv_core/script/engine.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/json/arrays.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

namespace orv_core::script::engine {
namespace {

// A field's position here is the index that write_json and read_json switch on, so reordering or
// inserting a name means changing both switches. The same holds for the instance table below.
constexpr json::Field kEngineFields[] = {
    {"globals"}, {"statics"}, {"instances"}, {"timers"}, {"subscriptions"}, {"menu", json::Presence::Defaulted},
};
constexpr json::Field kInstanceFields[] = {
    {"status"}, {"generation"}, {"state", json::Presence::Optional}, {"state_index"},
    {"next", json::Presence::Optional}, {"next_index"}, {"mission"}, {"locals"},
};

void write_words(json::Writer& w, const std::vector<std::int32_t>& words) {
    w.begin_array();
    for (std::int32_t v : words) w.integer(v);
    w.end_array();
}

// Appends to `out`, so the caller must pass an empty vector; both readers here pass one from a
// newly built object. The length is whatever the list holds.
Result<void> read_words(json::Reader& r, std::vector<std::int32_t>& out) {
    return r.read_list([&](json::Reader& e) -> Result<void> {
        ORV_TRY(std::int32_t v, e.read_integer<std::int32_t>());
        out.push_back(v);
        return {};
    });
}

// Null stands for no offset, which keeps it distinct from a stored offset of 0.
void write_offset(json::Writer& w, const std::optional<std::uint32_t>& offset) {
    if (offset)
        w.integer(*offset);
    else
        w.null();
}

// Null has to be tried first: take_null tells whether one was there, and otherwise the value is
// read as an integer.
Result<void> read_offset(json::Reader& r, std::optional<std::uint32_t>& out) {
    ORV_TRY(bool null, r.take_null());
    if (null) {
        out.reset();
        return {};
    }
    ORV_TRY(out, r.read_integer<std::uint32_t>());
    return {};
}

void write_instance(json::Writer& out, const Instance& in) {
    json::write_record(out, kInstanceFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(in.status); break;
            case 1: w.integer(in.generation); break;
            case 2: write_offset(w, in.state); break;
            case 3: w.integer(in.state_index); break;
            case 4: write_offset(w, in.next); break;
            case 5: w.integer(in.next_index); break;
            case 6: w.integer(in.mission); break;
            // Index 7, the locals; their count varies with the mission, so the list carries its
            // own length.
            default: write_words(w, in.locals); break;
        }
    });
}

// Values are taken as they stand, with no check that the status, state offsets and mission agree
// with one another or with a script image, which is not available here.
Result<Instance> read_instance(json::Reader& in) {
    Instance inst;
    const json::RecordShape shape{"Instance", kInstanceFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(inst.status, r.read_integer<std::int32_t>()); return {}; }
            case 1: { ORV_TRY(inst.generation, r.read_integer<std::uint16_t>()); return {}; }
            case 2: return read_offset(r, inst.state);
            case 3: { ORV_TRY(inst.state_index, r.read_integer<std::int32_t>()); return {}; }
            case 4: return read_offset(r, inst.next);
            case 5: { ORV_TRY(inst.next_index, r.read_integer<std::int32_t>()); return {}; }
            case 6: { ORV_TRY(inst.mission, r.read_integer<std::uint64_t>()); return {}; }
            default: return read_words(r, inst.locals);
        }
    }));
    return inst;
}

}  // namespace

namespace subscription_list {

// The map iterates in key order, so equal subscriptions give equal output. For example, [[2, 0, 0,
// 5, 1], 2] says that condition 1 of slot 5 listens to global 0 through two operands.
void serialize(json::Writer& out, const Subscriptions& subscriptions) {
    out.begin_array();
    for (const auto& [key, count] : subscriptions) {
        out.begin_array();
        out.begin_array();
        out.integer(key.type);
        out.integer(key.first);
        out.integer(key.second);
        out.integer(key.slot);
        out.integer(key.condition);
        out.end_array();
        out.integer(count);
        out.end_array();
    }
    out.end_array();
}

// Builds a separate map and returns it when the whole list has been read, so an error partway
// leaves the caller's subscriptions as they were.
Result<Subscriptions> deserialize(json::Reader& in) {
    Subscriptions out;
    ORV_TRY_VOID(in.read_list([&](json::Reader& r) -> Result<void> {
        SubscriptionKey key;
        std::uint32_t count = 0;
        // Element 0 of a pair is the key and element 1 the count. Both are gathered in locals and
        // stored after the pair is complete, so a pair that fails halfway adds nothing.
        ORV_TRY_VOID(r.read_fixed(2, "a tuple of size 2", [&](json::Reader& pair, std::size_t k) -> Result<void> {
            if (k == 1) {
                ORV_TRY(count, pair.read_integer<std::uint32_t>());
                // The limit itself is accepted: 65,536 passes and 65,537 is refused.
                if (count > kMaxSubscriptionCount)
                    return pair.error_at(pair.position(),
                                         format("invalid value: integer `{}`, expected a count of at most {} in "
                                                "`subscriptions`",
                                                count, kMaxSubscriptionCount));
                return {};
            }
            // The five numbers come in the order of SubscriptionKey's members, the same order in
            // which serialize writes them.
            return pair.read_fixed(5, "a tuple of size 5", [&](json::Reader& e, std::size_t i) -> Result<void> {
                switch (i) {
                    case 0: { ORV_TRY(key.type, e.read_integer<std::int32_t>()); return {}; }
                    case 1: { ORV_TRY(key.first, e.read_integer<std::int32_t>()); return {}; }
                    case 2: { ORV_TRY(key.second, e.read_integer<std::int32_t>()); return {}; }
                    case 3: { ORV_TRY(key.slot, e.read_integer<std::uint64_t>()); return {}; }
                    default: { ORV_TRY(key.condition, e.read_integer<std::uint64_t>()); return {}; }
                }
            });
        }));
        // The pairs are taken in any order; of a repeated key the last pair counts. The
        // engine deletes a key whose count reaches 0 and never writes one: a count of 0
        // is no subscription (kept, its next removal would wrap it to 4,294,967,295 and
        // one raise would then run the condition that many times).
        if (count == 0)
            out.erase(key);
        else
            out[key] = count;
        return {};
    }));
    return out;
}

}  // namespace subscription_list

// Besides the raised event and removed object, the depth and step counters are left out. They are
// zero between calls, so a save belongs between calls: one taken while script code runs would lose
// that progress.
void Engine::write_json(json::Writer& out) const {
    json::write_record(out, kEngineFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: write_words(w, globals); break;
            case 1: write_words(w, statics); break;
            case 2:
                w.begin_array();
                // Free slots are written too, because an instance's place in the list is its slot
                // number. Subscription keys and the lower 16 bits of instance ids refer to it, so
                // skipping one would shift the slots behind it.
                for (const Instance& in : instances) write_instance(w, in);
                w.end_array();
                break;
            case 3: json::write_integers(w, timers); break;
            case 4: subscription_list::serialize(w, subscriptions); break;
            default: menu::write_json(w, menu); break;
        }
    });
}

// Fills a new engine and hands it over when the whole record has been read; on an error the caller
// gets the error and no half-read engine. The members that are not saved keep their initial
// values.
Result<Engine> Engine::read_json(json::Reader& in) {
    Engine e;
    const json::RecordShape shape{"Engine", kEngineFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: return read_words(r, e.globals);
            case 1: return read_words(r, e.statics);
            case 2:
                return r.read_list([&](json::Reader& item) -> Result<void> {
                    ORV_TRY(Instance inst, read_instance(item));
                    // Appended in list order, which restores each instance to the slot number it
                    // was saved from.
                    e.instances.push_back(std::move(inst));
                    return {};
                });
            // Timers go into a fixed array of eight, unlike the word lists, whose lengths come
            // from the save.
            case 3: return json::read_integers(r, e.timers);
            case 4: { ORV_TRY(e.subscriptions, subscription_list::deserialize(r)); return {}; }
            default: { ORV_TRY(e.menu, menu::read_menu(r)); return {}; }
        }
    }));
    return e;
}

}  // namespace orv_core::script::engine
