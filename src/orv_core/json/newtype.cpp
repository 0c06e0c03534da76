/*
 * Reads an enumeration value stored as an object with one key: the key selects the variant and the
 * caller's function reads the value under it. The opening brace and key are taken first, then
 * read_value runs, then Reader::end_variant takes the closing brace. So read_value must consume
 * exactly one whole value, or the closing check fails.
 */
#include "orv_core/json/newtype.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

namespace orv_core::json {

Result<std::size_t> read_newtype_variant(Reader& in, std::span<const std::string_view> names,
                                         const std::function<Result<void>(Reader&, std::size_t)>& read_value) {
    const Token& t = in.peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return in.stream_error();
    if (t.kind == TokenKind::String) {
        // The unit form: its name is checked first, as the unit reader does.
        ORV_TRY_VOID(in.read_variant(names));
        return in.error_at(in.position(), "invalid type: unit variant, expected newtype variant");
    }
    if (t.kind != TokenKind::BeginObject) return in.error_at(t.start + 1, "expected value");
    in.take();
    const Token& key = in.peek();
    if (key.kind == TokenKind::End || key.kind == TokenKind::Fault) return in.stream_error();
    if (key.kind != TokenKind::Key) return in.error_at(key.start + 1, "expected value");
    const Token name = in.take();
    // names.size() means no match. The loop does not stop at a hit, so a name listed twice yields
    // its last index.
    std::size_t index = names.size();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name.text()) index = i;
    if (index == names.size())
        return in.error_at(name.end,
                           format("unknown variant `{}`, expected {}", text::shown(name.text()),
                                  one_of(names, "there are no variants")));
    ORV_TRY_VOID(read_value(in, index));
    ORV_TRY_VOID(in.end_variant(names[index]));
    return index;
}

}  // namespace orv_core::json
