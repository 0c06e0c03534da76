/*
 * Builds JSON text by appending to one string as the calls arrive. A stack of open brackets
 * remembers whether each is still empty, which decides commas and line breaks, and a flag set by a
 * key tells the next value that its separator is already written. Text that is not UTF-8 only
 * marks the output as failed: writing goes on, and the error comes out when the result is asked
 * for. Callers must pair each begin with its own end and follow each key with one value, since
 * nothing here checks it.
 */
#include "orv_core/json/writer.hpp"

#include "orv_core/base/float_text.hpp"
#include "orv_core/base/text.hpp"

#include <charconv>
#include <cmath>

namespace orv_core::json {

namespace {

// Appends `valid` (UTF-8) as a string literal.
void append_quoted(std::string& out, std::string_view valid) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Runs of characters that need no escape go in whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        // Unsigned, so that the bytes of multi-byte characters (0x80 and up) compare above 0x20
        // and pass through whole; as negative values they would look like control characters.
        const auto c = static_cast<unsigned char>(valid[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // For a"b the loop stops at i = 1, appends a and moves `plain` to 2; the append after the
        // loop then brings the b.
        out.append(valid, plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
        }
    }
    out.append(valid, plain, valid.size() - plain);
    out += '"';
}

}  // namespace

std::string quote(std::string_view raw) {
    std::string out;
    if (text::is_valid_utf8(raw)) append_quoted(out, raw);
    else append_quoted(out, text::lossy_utf8(raw));
    return out;
}

// A key or string is checked once: valid text goes straight into the output; other text
// marks the whole output as failed and goes in replaced, as `quote` writes it.
void Writer::append_text(std::string_view s) {
    if (text::is_valid_utf8(s)) {
        append_quoted(out_, s);
    } else {
        not_utf8_ = true;
        append_quoted(out_, text::lossy_utf8(s));
    }
}

void Writer::newline_indent() {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
}

void Writer::before_value() {
    // The key has already written the comma and the indentation, so its value follows on the same
    // line.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& l = levels_.back();
    if (!l.empty) out_ += ',';
    l.empty = false;
    if (style_ == Style::Pretty) newline_indent();
}

void Writer::key(std::string_view name) {
    // Needs an open object: with no level on the stack, `back()` has nothing to refer to.
    Level& l = levels_.back();
    if (!l.empty) out_ += ',';
    l.empty = false;
    if (style_ == Style::Pretty) newline_indent();
    append_text(name);
    out_ += style_ == Style::Pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::begin_object() {
    // Must come before the push: the comma and the `empty` mark belong to the enclosing level, not
    // to the new one.
    before_value();
    out_ += '{';
    levels_.push_back({true, true});
}

void Writer::begin_array() {
    before_value();
    out_ += '[';
    levels_.push_back({false, true});
}

void Writer::end_object() {
    // Read before the pop discards it. The pop in turn precedes the line break, so that the
    // closing brace is indented like the line that opened it.
    bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty && style_ == Style::Pretty) newline_indent();
    out_ += '}';
}

void Writer::end_array() {
    bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty && style_ == Style::Pretty) newline_indent();
    out_ += ']';
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}

void Writer::number(double d) {
    before_value();
    if (std::isfinite(d))
        float_text::append_json(out_, d);
    else
        out_ += "null";
}

void Writer::string(std::string_view s) {
    before_value();
    append_text(s);
}

Result<std::string> Writer::text() const {
    if (not_utf8_) return Error{std::string(kNotUtf8)};
    return out_;
}

Result<std::string> Writer::document() const {
    if (not_utf8_) return Error{std::string(kNotUtf8)};
    return out_ + "\n";
}

Result<std::string> Writer::take_document() {
    if (not_utf8_) return Error{std::string(kNotUtf8)};
    out_ += '\n';
    std::string text = std::move(out_);
    // A moved-from string has no promised content, so it is cleared before the writer is used
    // again.
    out_.clear();
    levels_.clear();
    after_key_ = false;
    return text;
}

void Writer::signed_integer(std::int64_t v) {
    before_value();
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits
    // and its error code needs no check.
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

void Writer::unsigned_integer(std::uint64_t v) {
    before_value();
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

void write_record(Writer& out, std::span<const Field> fields,
                  const std::function<void(Writer&, std::size_t)>& write_field,
                  const std::function<bool(std::size_t)>& omit) {
    out.begin_object();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // An empty `omit` leaves nothing out. The test stands before the key, since a key once
        // written must get a value.
        if (omit && omit(i)) continue;
        out.key(fields[i].name);
        write_field(out, i);
    }
    out.end_object();
}

}  // namespace orv_core::json
