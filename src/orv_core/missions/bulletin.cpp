/*
 * Turns the bulletin records into JSON and back. A Var becomes an object with one key that names
 * its kind, while Destination and Post go through member tables that serve both directions, so the
 * written and read forms stay in step. The free functions at the end handle whole lists through
 * the vector codecs, which reach the records' own methods. A reader fills a local value and hands
 * it over only after success; on failure the caller gets the error, not a half-filled record.
 */
#include "orv_core/missions/bulletin.hpp"

#include "orv_core/json/members.hpp"
#include "orv_core/json/newtype.hpp"

namespace orv_core::bulletin {
namespace {

using json::member;

// Indexed by Var::Kind when writing and cast back to it when reading, so the order must match the
// enumerators: entry 2, "System", is Kind::System.
constexpr std::string_view kVarNames[] = {"Int", "Text", "System", "Seed"};

const auto kDestinationMembers = json::Members{
    "Destination",
    member("code", &Destination::code),
    member("name", &Destination::name),
    member("population", &Destination::population),
    member("danger", &Destination::danger),
};

const auto kPostMembers = json::Members{
    "Post",
    member("code", &Post::code),
    member("day", &Post::day),
    member("date", &Post::date, json::Presence::Defaulted),
    member("vars", &Post::vars),
    member("text", &Post::text),
    member("fake", &Post::fake),
};

}  // namespace

void Var::write_json(json::Writer& out) const {
    out.begin_object();
    out.key(kVarNames[static_cast<std::size_t>(kind)]);
    switch (kind) {
        case Kind::Int: out.integer(number); break;
        case Kind::Text: out.string(text); break;
        case Kind::System:
        case Kind::Seed: out.integer(word()); break;
    }
    out.end_object();
}

Result<Var> Var::read_json(json::Reader& in) {
    Var var;
    ORV_TRY(const std::size_t index, json::read_newtype_variant(in, kVarNames, [&](json::Reader& r, std::size_t k) -> Result<void> {
        var.kind = static_cast<Kind>(k);
        if (var.kind == Kind::Int) return json::Codec<std::int64_t>::read(r, var.number);
        if (var.kind == Kind::Text) return json::Codec<std::string>::read(r, var.text);
        // Read as 32 bits and then widened, so word() returns the same value.
        std::uint32_t word = 0;
        ORV_TRY_VOID(json::Codec<std::uint32_t>::read(r, word));
        var.number = word;
        return {};
    }));
    (void)index;
    return var;
}

void Destination::write_json(json::Writer& out) const { kDestinationMembers.write(out, *this); }

Result<Destination> Destination::read_json(json::Reader& in) {
    Destination destination;
    ORV_TRY_VOID(kDestinationMembers.read(in, destination));
    return destination;
}

void Post::write_json(json::Writer& out) const { kPostMembers.write(out, *this); }

Result<Post> Post::read_json(json::Reader& in) {
    Post post;
    ORV_TRY_VOID(kPostMembers.read(in, post));
    return post;
}

void write_posts(json::Writer& out, const std::vector<Post>& posts) { json::Codec<std::vector<Post>>::write(out, posts); }

Result<std::vector<Post>> read_posts(json::Reader& in) {
    std::vector<Post> posts;
    ORV_TRY_VOID(json::Codec<std::vector<Post>>::read(in, posts));
    return posts;
}

void write_destinations(json::Writer& out, const std::vector<Destination>& destinations) {
    json::Codec<std::vector<Destination>>::write(out, destinations);
}

Result<std::vector<Destination>> read_destinations(json::Reader& in) {
    std::vector<Destination> destinations;
    ORV_TRY_VOID(json::Codec<std::vector<Destination>>::read(in, destinations));
    return destinations;
}

}  // namespace orv_core::bulletin
