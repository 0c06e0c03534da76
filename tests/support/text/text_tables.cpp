/*
 * Turns plain test values into the encoders' input types and passes each encoder's result through
 * one check, so a refusal shows up as a test failure at the point where the payload is built.
 */
#include "support/text/text_tables.hpp"

#include "orv_core/text/message_strings.hpp"

#include <gtest/gtest.h>

namespace orv_test::text {
namespace {

// The encoders refuse only what a test should not ask for; a refusal fails the test.
Bytes or_fail(orv_core::Result<Bytes> r) {
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty payload and later
    // checks may fail too.
    if (!r) {
        ADD_FAILURE() << "test payload refused: " << r.error().text;
        return {};
    }
    return std::move(r).value();
}

}  // namespace

Bytes message_tables(const std::vector<std::pair<std::uint8_t, std::vector<std::string>>>& tables) {
    std::vector<orv_core::message_strings::Table> list;
    for (const auto& [id, strings] : tables) {
        orv_core::message_strings::Table t{id, {}};
        for (const auto& s : strings) t.strings.push_back(bytes_of(s));
        // The table is moved once its strings are complete; t is rebuilt on each pass.
        list.push_back(std::move(t));
    }
    return or_fail(orv_core::message_strings::encode(list));
}

Bytes journal_table(const std::vector<std::string>& articles) {
    std::vector<Bytes> list;
    for (const auto& a : articles) list.push_back(bytes_of(a));
    return or_fail(orv_core::journal::encode(list));
}

Bytes story_table(const std::vector<orv_core::journal::Story>& stories) {
    return or_fail(orv_core::journal::encode_stories(stories));
}

Bytes query_table(const std::vector<orv_core::script::Query>& queries) {
    return or_fail(orv_core::script::encode_queries(queries));
}

}  // namespace orv_test::text
