/*
 * Turns a latest-release answer and a checksum list into checked values, and compares version
 * tags. parse_release first reads the JSON once from end to end, rewinds, then walks it again
 * through each_member to gather the tag, the page and the assets; only after that walk does it
 * choose the checksum list and the target's package. The tag helpers share one rule for where a
 * version ends, the first "-" or "+", so what is parsed, shown and compared with a skipped tag
 * agrees. Nothing is kept between calls.
 */
#include "orv_launcher/update/release.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/json/reader.hpp"

#include <algorithm>

namespace orv_launcher::update {
namespace {

using orv_core::format;
using orv_core::json::Reader;
using orv_core::json::TokenKind;

struct TargetRow {
    Target target;
    std::string_view suffix;  // of a package's lower-case name
};
// Asset names are lowered before they are compared, so these suffixes must be lower case too:
// "Orvane-1.0.0-x86_64.AppImage" matches the Linux row only as "orvane-1.0.0-x86_64.appimage".
constexpr TargetRow kTargets[] = {
    {Target::Windows, "-windows-x64.zip"},
    {Target::Linux, "-x86_64.appimage"},
    {Target::MacOs, "-macos.zip"},
};

std::string_view suffix_of(Target target) {
    for (const TargetRow& row : kTargets)
        if (row.target == target) return row.suffix;
    // Every name ends with the empty text, so a new Target needs its row above or parse_release
    // would accept any asset for it.
    return {};
}

// A fixed ASCII set, independent of the locale and of whether char is signed, which std::isspace
// is not.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The next value when it is a string (taken); any other value is skipped and counts as absent.
orv_core::Result<std::optional<std::string>> string_or_absent(Reader& reader) {
    if (reader.peek().kind == TokenKind::String) return std::optional<std::string>(std::string(reader.take().text()));
    if (auto skipped = reader.skip_value(); !skipped) return std::move(skipped).error();
    return std::optional<std::string>();
}

// Walks the members of the object at the cursor (any other value is skipped), calling
// `member` with the reader at each member's value; `member` takes that value whole.
template <class Member>
orv_core::Result<void> each_member(Reader& reader, Member&& member) {
    if (reader.peek().kind != TokenKind::BeginObject) return reader.skip_value();
    reader.take();
    // Runs only while a key stands next, so `member` has to take its value whole: a value left
    // unread would end the loop early and fail the check for the closing brace.
    while (reader.peek().kind == TokenKind::Key) {
        const std::string key(reader.take().text());
        if (auto done = member(key); !done) return done;
    }
    if (reader.peek().kind != TokenKind::EndObject) return reader.stream_error();
    reader.take();
    return {};
}

struct Asset {
    std::string name;  // lower case
    std::string url;
};

}  // namespace

std::optional<Version> parse_version(std::string_view tag) {
    std::string_view text = orv_core::text::trim(tag);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    // With neither character present find_first_of gives npos and the whole text stays.
    // "v1.2.3-rc1" arrives here as "1.2.3-rc1" and leaves as "1.2.3", so a pre-release has the
    // same Version as its final release.
    text = text.substr(0, text.find_first_of("-+"));
    const auto parts = orv_core::lines::fields(text, '.');
    if (parts.size() != 3) return std::nullopt;
    Version version{};
    for (std::size_t i = 0; i < 3; ++i) {
        // parse_unsigned also takes a leading "+", which a version part may not have.
        if (parts[i].empty() || parts[i].front() == '+') return std::nullopt;
        auto value = orv_core::decimal::parse_unsigned<std::uint64_t>(parts[i]);
        if (!value) return std::nullopt;
        version[i] = *value;
    }
    return version;
}

// Unlike parse_version this keeps a leading "v". The result is a view into the caller's tag and
// lasts only as long as that text.
std::string_view version_part(std::string_view tag) {
    const std::string_view text = orv_core::text::trim(tag);
    return text.substr(0, text.find_first_of("-+"));
}

std::string shown_tag(std::string_view tag) {
    if (!parse_version(tag)) return orv_core::text::shown(tag);
    const std::string_view version = version_part(tag);
    // The version part starts the trimmed tag, so its length is where the suffix begins: for
    // "v1.2.3-rc1" it is 6, and "-rc1" alone goes through text::shown.
    return std::string(version) + orv_core::text::shown(orv_core::text::trim(tag).substr(version.size()));
}

bool is_skipped(std::string_view tag, std::string_view skipped) {
    // An empty `skipped` means that no release was skipped; without the test it would equal a tag
    // whose version part is empty, such as "-rc1". The comparison is of text, so "v1.2.3" and
    // "1.2.3" differ.
    return !skipped.empty() && version_part(tag) == version_part(skipped);
}

// Arrays compare from the first element on, so {0, 10, 0} is above {0, 9, 27} although its last
// number is smaller.
bool is_newer(const Version& version) { return version > kOwnVersion; }

Result<Release> parse_release(std::string_view json, std::string_view web, Target target) {
    const std::string text = orv_core::text::lossy_utf8(json);
    Reader reader(text);
    // The whole answer must be one JSON value before any of it is used.
    const Reader::Mark start = reader.mark();
    if (auto whole = reader.skip_value(); !whole) return Error{format("Bad release data: {}", whole.error().text)};
    if (auto end = reader.finish(); !end) return Error{format("Bad release data: {}", end.error().text)};
    reader.rewind(start);

    std::optional<std::string> tag;
    std::optional<std::string> html_url;
    std::vector<Asset> assets;
    const std::string download_prefix = std::string(web) + "/releases/download/";
    auto read_asset = [&](Reader& r) -> Result<void> {
        std::optional<std::string> name;
        std::optional<std::string> url;
        auto done = each_member(r, [&](const std::string& key) -> Result<void> {
            // The assignment below replaces what an earlier member of the same key gave, so a last
            // value that is not a string leaves the field absent.
            std::optional<std::string>* field = key == "name" ? &name : key == "browser_download_url" ? &url : nullptr;
            if (!field) return r.skip_value();
            auto value = string_or_absent(r);
            if (!value) return std::move(value).error();
            *field = std::move(*value);
            return {};
        });
        if (!done) return done;
        // An asset without both strings, or with an address elsewhere, is dropped without failing
        // the release; an array element that is no object ends the same way.
        if (name && url && url->starts_with(download_prefix))
            assets.push_back({orv_core::text::ascii_lower(*name), std::move(*url)});
        return {};
    };
    auto walked = each_member(reader, [&](const std::string& key) -> Result<void> {
        if (key == "tag_name" || key == "html_url") {
            auto value = string_or_absent(reader);
            if (!value) return std::move(value).error();
            (key == "tag_name" ? tag : html_url) = std::move(*value);
            return {};
        }
        if (key != "assets") return reader.skip_value();
        // The last "assets" member counts, as with the other keys.
        assets.clear();
        if (reader.peek().kind != TokenKind::BeginArray) return reader.skip_value();
        reader.take();
        while (reader.peek().kind != TokenKind::EndArray) {
            if (auto element = read_asset(reader); !element) return element;
        }
        reader.take();
        return {};
    });
    if (!walked) return Error{format("Bad release data: {}", walked.error().text)};

    // A tag_name that is not a string counts as missing, and so does the tag of an answer that is
    // no object, for instance an array, since each_member skips it.
    if (!tag) return Error{"The release has no tag."};
    const auto version = parse_version(*tag);
    if (!version) return Error{format("Unrecognised release tag {}.", orv_core::text::quoted(*tag))};

    Release release;
    release.tag = *tag;
    release.version = *version;
    // The closing slash matters: without it a repository whose name merely begins with this one's,
    // "app-other" for "app", would pass as its page.
    const std::string page_prefix = std::string(web) + "/";
    release.page = html_url && html_url->starts_with(page_prefix) ? *html_url : std::string(web) + "/releases";
    for (const Asset& a : assets) {
        if (a.name == "sha256sums.txt") {
            release.checksums = a.url;
            break;
        }
    }
    const std::string_view suffix = suffix_of(target);
    // The first asset with the right suffix is the fallback, and one whose name also starts with
    // "orvane-" wins wherever it stands: of "tool-x86_64.appimage" and
    // "orvane-1.0.0-x86_64.appimage" the second is taken.
    const Asset* first = nullptr;
    for (const Asset& a : assets) {
        if (!a.name.ends_with(suffix)) continue;
        if (!first) first = &a;
        if (a.name.starts_with("orvane-")) {
            first = &a;
            break;
        }
    }
    // A release without a package for the target is no failure here; its asset stays empty.
    if (first) release.asset = first->url;
    return release;
}

Result<std::vector<Checksum>> parse_checksums(std::string_view text) {
    std::vector<Checksum> entries;
    for (const orv_core::lines::Line& line : orv_core::lines::split(text)) {
        const std::string_view trimmed = orv_core::text::trim(line.text);
        if (trimmed.empty()) continue;
        const auto gap = std::find_if(trimmed.begin(), trimmed.end(), is_space);
        const std::string_view digest = trimmed.substr(0, static_cast<std::size_t>(gap - trimmed.begin()));
        if (gap == trimmed.end() || digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), is_hex_digit))
            return Error{format("Bad checksum line: {}", trimmed)};
        // Only the first gap splits the line, so a name keeps its inner spaces: what follows the
        // digest in "  *my file.zip" becomes "my file.zip".
        std::string_view name = orv_core::text::trim(trimmed.substr(digest.size()));
        while (!name.empty() && name.front() == '*') name.remove_prefix(1);
        entries.push_back({orv_core::text::ascii_lower(digest), std::string(name)});
    }
    return entries;
}

// The pointer leads into the caller's entries and is valid only while they are; null means that
// the list does not name the file.
const Checksum* hash_for(std::span<const Checksum> entries, std::string_view name) {
    for (const Checksum& entry : entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::string sha256_of(std::span<const std::uint8_t> bytes) { return orv_core::sha256::hex(bytes); }

}  // namespace orv_launcher::update
