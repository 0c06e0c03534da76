/*
 * Parses two JSON texts and walks both trees together, writing one line for each place where they
 * part. Objects are matched by member name and arrays by position, and a null pointer stands for a
 * value that one side lacks. The walk stops adding lines once the limit is reached.
 */
#include "support/app/json_differences.hpp"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace orv_test::app {

namespace {

constexpr std::size_t kShownValue = 120;

std::string shown(const rapidjson::Value* v) {
    if (!v) return "(none)";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v->Accept(writer);
    std::string text(buffer.GetString(), buffer.GetSize());
    if (text.size() > kShownValue) text = text.substr(0, kShownValue) + "...";
    return text;
}

class Walk {
public:
    Walk(std::vector<std::string>& out, std::size_t limit) : out_(out), limit_(limit) {}

    void compare(const std::string& path, const rapidjson::Value* a, const rapidjson::Value* b) {
        // Checked on entry, so the loops of the callers still run to their end but add nothing
        // more.
        if (out_.size() >= limit_) return;
        if (a && b && a->IsObject() && b->IsObject()) {
            // Members of a come first, in a's order, then those only b has. A different member
            // order alone is no difference.
            for (auto m = a->MemberBegin(); m != a->MemberEnd(); ++m) {
                const auto other = b->FindMember(m->name);
                compare(join(path, m->name.GetString()), &m->value, other == b->MemberEnd() ? nullptr : &other->value);
            }
            for (auto m = b->MemberBegin(); m != b->MemberEnd(); ++m)
                if (!a->HasMember(m->name)) compare(join(path, m->name.GetString()), nullptr, &m->value);
            return;
        }
        if (a && b && a->IsArray() && b->IsArray()) {
            const rapidjson::SizeType n = std::max(a->Size(), b->Size());
            for (rapidjson::SizeType i = 0; i < n; ++i)
                compare(path + "[" + std::to_string(i) + "]", i < a->Size() ? &(*a)[i] : nullptr,
                        i < b->Size() ? &(*b)[i] : nullptr);
            return;
        }
        // Values of different kinds, such as an object against an array, also get here and are
        // reported whole, as is a value missing on one side.
        if (a && b && *a == *b) return;
        out_.push_back((path.empty() ? std::string("(the document)") : path) + ": " + shown(a) + " -> " + shown(b));
    }

private:
    static std::string join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
    std::vector<std::string>& out_;
    std::size_t limit_;
};

}  // namespace

std::vector<std::string> json_differences(std::string_view a, std::string_view b, std::size_t limit) {
    rapidjson::Document da, db;
    // The sizes are passed because a string_view need not end in a zero byte.
    da.Parse(a.data(), a.size());
    db.Parse(b.data(), b.size());
    if (da.HasParseError() || db.HasParseError()) return {"(a text that is no JSON)"};
    std::vector<std::string> out;
    Walk(out, limit).compare("", &da, &db);
    return out;
}

}  // namespace orv_test::app
