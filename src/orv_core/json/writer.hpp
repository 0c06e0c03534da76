// The JSON writer of stored records: pretty (each member on its own line, two spaces per
// level, "[]" and "{}" when empty) or compact. Keys are written in the order given;
// integers in plain decimal; floats in their shortest round-trip form ("5.0", "0.00001",
// "1e16", "1e-6"), a non-finite float as null. A key or string that is not UTF-8 has no
// JSON form that reads back: the writer then fails the whole text, so that a caller never
// stores a document that its own reader would refuse.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/record.hpp"

#include <concepts>
#include <cstddef>
#include <functional>
#include <span>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::json {

class Writer {
public:
    enum class Style : std::uint8_t { Pretty, Compact };

    explicit Writer(Style style = Style::Pretty) : style_(style) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void null();
    void boolean(bool b);
    void number(double d);  // null when not finite
    void string(std::string_view s);
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    void integer(I v) {
        if constexpr (std::is_signed_v<I>)
            signed_integer(static_cast<std::int64_t>(v));
        else
            unsigned_integer(static_cast<std::uint64_t>(v));
    }
    void signed_integer(std::int64_t v);
    void unsigned_integer(std::uint64_t v);

    // The text written, or kNotUtf8 when a key or string was not UTF-8.
    Result<std::string> text() const;
    // The document: the text and a final line feed; the same failure.
    Result<std::string> document() const;
    // The same document, its text moved out of the writer, which is left empty: a large
    // document is not copied once more.
    Result<std::string> take_document();
    // Room for `bytes` of text, taken at once: a large document then grows without being
    // copied into ever larger buffers.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

private:
    void before_value();
    void append_text(std::string_view s);
    void newline_indent();

    struct Level {
        bool object = false;
        bool empty = true;
    };
    Style style_;
    std::string out_;
    std::vector<Level> levels_;
    bool after_key_ = false;
    bool not_utf8_ = false;
};

inline constexpr std::string_view kNotUtf8 = "a text to be written as JSON is not valid UTF-8";

// Writes one record as an object whose keys are the names of `fields`, in table order:
// the table its reader takes. `write_field(out, i)` writes the value of field i. A field
// for which `omit(i)` answers true is left out, key and all (a record that writes an
// absent optional value as null writes the null itself instead).
void write_record(Writer& out, std::span<const Field> fields,
                  const std::function<void(Writer&, std::size_t)>& write_field,
                  const std::function<bool(std::size_t)>& omit = {});

// A string as a JSON string literal: quotes, backslashes and control characters escaped
// (\b \f \n \r \t, else \u00XX), everything else as it stands. Bytes that are not UTF-8
// are replaced by U+FFFD; the Writer refuses them instead.
std::string quote(std::string_view s);

}  // namespace orv_core::json
