// The built-in texts of the advert and briefing dialogs, the military offers and the
// mission pages, in the DOS engine's search order: first the dialog texts by id range,
// then the mission pages. Byte 0xFF opens a three-byte control sequence (bulletin_text.cpp);
// the reply lines that the player says are stored within their quotation marks.
//
// Rows marked unknown are texts that this re-creation has not recovered. They are left
// empty on purpose rather than guessed: such an id answers nothing, so every caller shows
// its own fallback (the bracketed id, a default sentence), exactly as for an id that the
// table does not hold.
#include "orv_core/base/latin1.hpp"
#include "orv_core/missions/bulletin.hpp"

#include <algorithm>

namespace orv_core::bulletin {
namespace {

// Three-byte control sequences written as literals, so that they join the text around them at
// compile time and a row remains one constant string: row 39200 is 10 + 3 + 7 = 20 bytes long.
// None of them contains a zero byte, and none may, because a string_view made from a literal's
// pointer ends at the first zero and the rest of the sentence would be lost.
#define ORV_VAR0 "\xFF\x30\x01"
#define ORV_DATE1 "\xFF\x30\x0E"
#define ORV_TIME1 "\xFF\x30\x11"
#define ORV_TEXT3 "\xFF\x30\x16"
#define ORV_TEXT4 "\xFF\x30\x17"
#define ORV_DATE0 "\xFF\x30\x0D"
#define ORV_KIND1 "\xFF\x30\x19"
#define ORV_KIND2 "\xFF\x30\x1A"
#define ORV_KIND4 "\xFF\x30\x1C"
// Used by a single row, 39983, the notice of cargo being jettisoned.
#define ORV_SEQ_3018 "\xFF\x30\x18"
#define ORV_SYSTEM "\xFF\x85\xFF"
// Rows place this straight after the word "system", and the literal that follows brings its own
// space or full stop. Keep that pattern: a space added before it would show up as a double space
// wherever the sequence yields no characters.
#define ORV_NOTHING "\xFF\x85\xFE"
// Rows with this sequence or the next two are patterns, not finished names. The lookups below
// return them unexpanded, and the name appears only when the text is run through expand with a
// world and variables.
#define ORV_PERSON "\xFF\x92\x03"
#define ORV_SURNAME "\xFF\x92\x04"
#define ORV_COMPANY "\xFF\x92\x0C"

// A recovered row. It keeps a view of the bytes, not a copy, which holds because string literals
// live as long as the program. The text may be empty and still count as known, as in row 40047.
constexpr EmbeddedRow text(std::uint16_t id, std::string_view bytes) { return {id, true, bytes}; }
constexpr EmbeddedRow unknown(std::uint16_t id) { return {id, false, {}}; }

// The ids don't rise throughout: 39390 is followed by 39000, so a search may not assume sorted
// rows. Each id appears once; a second row with the same id would never be found, since the lookup
// stops at the first. Some ids are reached by arithmetic, not by name: the advert generator adds
// 0..15 to 39348 for a removal target and 0..7 to 39383 for a charity. Those runs must therefore
// keep their ids and their order of meaning, with unrecovered members marked rather than dropped.
constexpr EmbeddedRow kRows[] = {
    // Reply lines of the advert dialog.
    text(38963, "\"OK - agreed.\""),
    text(38964, "\"How many of you are there?\""),
    text(38965, "\"Why so much money?\""),
    text(38966, "\"Will there be any problems?\""),
    text(38967, "\"Hold on while I make room\" then hang up."),
    text(38968, "\"Could you repeat your original request\""),
    text(38969, "\"Do I need a permit, and if so can I have one?\""),
    text(38970, "\"I want more money\""),
    text(38971, "\"I want half the money now\""),
    text(38972, "\"I want all the money now\""),
    text(38973, "\"I haven't enough room in my ship\" then hang up."),
    text(38974, "\"Sorry, I'm not going that way\" then hang up."),
    text(38975, "Hang up."),
    // Military mission descriptions.
    text(38996, "Deliver " ORV_KIND4 " to the " ORV_SYSTEM " system" ORV_NOTHING " by midnight on " ORV_DATE1
                ". You will be paid $" ORV_VAR0 "."),
    text(38997, "Photograph the " ORV_KIND4 " in the " ORV_SYSTEM " system" ORV_NOTHING
                " and return by midnight on " ORV_DATE1 ". Payment $" ORV_VAR0 "."),
    text(38998, "Destroy the " ORV_KIND4 " in the " ORV_SYSTEM " system" ORV_NOTHING ". Payment $" ORV_VAR0
                ". Return by midnight on " ORV_DATE1 "."),
    text(38999, "Assassinate a " ORV_KIND4 " in the " ORV_SYSTEM " system" ORV_NOTHING " on " ORV_DATE1
                ". Payment $" ORV_VAR0 "."),
    // Passage descriptions, the client's pages and the answers of the advert dialog.
    text(39192, "passage on a fast ship"),
    text(39193, "passage for two people on a fast ship"),
    text(39194, "passage for a small group"),
    text(39195, "passage on a ship for a group"),
    text(39196, "a ship to take a small package"),
    text(39197, "I'm " ORV_PERSON " and I need " ORV_KIND1 " to the " ORV_SYSTEM " system" ORV_NOTHING
                ". I will pay $" ORV_VAR0 "."),
    text(39198, "I'm " ORV_PERSON " and I need " ORV_KIND1 ", but I won't deal with someone of your reputation."),
    unknown(39199),
    text(39200, "There are " ORV_VAR0 " of us."),
    text(39201, "$" ORV_VAR0 " is all I can pay."),
    text(39202, "I can't pay any now."),
    text(39203, "OK. I'll pay half once you agree, and half on arrival."),
    text(39204, "OK. I'll trust you at your word and pay all $" ORV_VAR0 " once you agree."),
    text(39205, "What sort of fool do you take me for?"),
    text(39206, "We've agreed on payment."),
    text(39207, "OK. I'll pay an extra 10% (total $" ORV_VAR0 ") because of your reputation."),
    unknown(39208),
    unknown(39209),
    text(39210, "Excellent. $" ORV_VAR0 " will be paid on arrival at the " ORV_SYSTEM " system."),
    text(39211, "Good. $" ORV_VAR0 " has been paid to your account, $" ORV_VAR0 " will be paid on arrival."),
    text(39212, "OK. You have now been paid in full."),
    unknown(39213),
    unknown(39214),
    unknown(39215),
    unknown(39216),
    // Military cargo names.
    text(39278, "a message"),
    text(39279, "some messages"),
    text(39280, "some documents"),
    text(39281, "some medals"),
    text(39282, "requisition forms"),
    text(39283, "blank military data cards"),
    text(39284, "paperwork"),
    text(39285, "some superconducting wire"),
    text(39286, "gravitic detonators"),
    text(39287, "military grade components"),
    text(39288, "weapons grade explosive capsules"),
    text(39289, "cryptographic code cards"),
    text(39290, "secret plans"),
    text(39291, "secret orders"),
    text(39292, "secret dossiers"),
    text(39293, "High Command communications"),
    // Passengers' reasons.
    text(39294, "I'm visiting a friend."),
    unknown(39295), unknown(39296), unknown(39297), unknown(39298), unknown(39299),
    unknown(39300), unknown(39301), unknown(39302), unknown(39303), unknown(39304),
    unknown(39305), unknown(39306), unknown(39307), unknown(39308), unknown(39309),
    // Parcel contents.
    text(39310, "It's just a normal parcel - a friend needs some components urgently."),
    unknown(39311), unknown(39312), unknown(39313), unknown(39314), unknown(39315),
    unknown(39316), unknown(39317), unknown(39318), unknown(39319), unknown(39320),
    unknown(39321), unknown(39322), unknown(39323), unknown(39324), unknown(39325),
    // Answers about trouble.
    text(39326, "No."),
    unknown(39327), unknown(39328), unknown(39329), unknown(39330), unknown(39331),
    unknown(39332), unknown(39333), unknown(39334), unknown(39335), unknown(39336),
    unknown(39337), unknown(39338), unknown(39339), unknown(39340),
    text(39341, "The Federal military have already fired on me, but I got away."),
    // Removal targets: eight name templates, then eight descriptions.
    unknown(39348),
    text(39349, ORV_PERSON " the merchant"),
    text(39350, "Mr " ORV_SURNAME " of " ORV_COMPANY " Corp."),
    unknown(39351), unknown(39352), unknown(39353), unknown(39354), unknown(39355),
    text(39356, "double crossing spy"),
    text(39357, "traitorous merchant"),
    text(39358, "spying company official"),
    text(39359, "double agent and company director"),
    text(39360, "Mafia operative"),
    text(39361, "disloyal company president"),
    text(39362, "enemy governor"),
    text(39363, "enemy senator"),
    // Charities.
    text(39383, "the " ORV_PERSON " Pet Sanctuary"),
    unknown(39384), unknown(39385), unknown(39386), unknown(39387), unknown(39388), unknown(39389),
    text(39390, "the " ORV_SURNAME " Anti-War fund. War need never happen again"),
    // Reply lines of the briefing dialog.
    text(39000, "\"Agreed, I'll do it Sir.\""),
    text(39001, "\"I want more money\""),
    text(39002, "Show mission description"),
    text(39003, "\"I want half the money now\""),
    text(39004, "\"I want all the money now\""),
    text(39005, "\"What if I can't do the mission in time?\""),
    text(39006, "\"What happens if I don't finish in time?\""),
    text(39007, "\"What danger will this mission put me in?\""),
    text(39008, "Return to Mission List"),
    text(39009, "\"OK, I'll take the contract.\""),
    text(39010, "\"How do I find " ORV_KIND1 "?\""),
    text(39011, "\"What ship will they be travelling on?\""),
    text(39012, "\"When must I carry out the contract?\""),
    text(39013, "\"Where is the " ORV_KIND4 "?\""),
    text(39014, "\"How do I film the " ORV_KIND4 "?\""),
    text(39015, "\"How do I destroy something so large?\""),
    text(39016, "\"Can I use the missile on other targets?\""),
    // Briefing answers.
    text(39160, "You have no empty missile positions."),
    text(39180, "It is our policy to offer a fixed payment on completion of the mission only."),
    text(39181, "Only start one you can complete, but it's better to finish late than not at all."),
    text(39182, "You will not be paid, and it may affect future missions and promotion."),
    unknown(39183),
    text(39184, "Some - but you should be able to handle it."),
    text(39185, "It may be dangerous - but nothing compared to the battles I've been in!"),
    // Strike answers.
    text(39256, "We'll fit a camera you can trigger from your console (as often as you like)."),
    text(39257, "We'll give you a missile with a nuclear warhead. Use it like a normal missile."),
    text(39258, "No, and I'm surprised you asked. It will not detonate."),
    text(39259, "The " ORV_KIND4 " is on the surface of " ORV_TEXT3 " in the " ORV_SYSTEM " system" ORV_NOTHING "."),
    // Removal briefing texts.
    text(39364, "Greetings. We want " ORV_KIND4 " in the " ORV_SYSTEM " system" ORV_NOTHING " killed, for $" ORV_VAR0
                "."),
    text(39365, "Hello. Thanks for contacting us, but we want someone with a higher Ostrel Federation combat "
                "rating."),
    text(39366, "They will be leaving " ORV_TEXT4 " in the " ORV_SYSTEM " system" ORV_NOTHING " at " ORV_TIME1
                " on " ORV_DATE0 "."),
    text(39367, ORV_KIND1 " will be travelling on a " ORV_KIND2 ", registration number " ORV_TEXT4 "."),
    text(39368, "The attempt must be made at " ORV_TEXT4 " on " ORV_DATE0
                " or soon after, as we have no other reliable information."),
    text(39370, "Excellent. $" ORV_VAR0 " will be paid on your succesful return. Good Luck!"),
    text(39371, "There is no more room on your contract list"),
    // Mission pages.
    text(39977, "We're disappointed with your failure to carry out the contract."),
    text(39978, "Well done! We've already heard of your success and paid in full."),
    unknown(39979),
    text(39980, "Unfortunately you have returned too late. You will not be paid."),
    unknown(39981),
    unknown(39982),
    text(39983, "Jettisoning " ORV_SEQ_3018 " from cargo bay."),
    unknown(39984),
    text(39985, "Thanks for carrying me safely here. I've paid in full. Good Luck!"),
    text(39986, "Thanks for bringing us here. We've now paid in full. Good Luck!"),
    text(39987, "Your delivery has been succesfully completed, thank you."),
    text(39988, "I've now collected the parcel. Payment has been made in full."),
    text(39989, "Sorry, but I can't pay at the moment. I may be able to pay later."),
    text(39990, "Where are we? I've waited a month - take me to the nearest city NOW!"),
    text(39991, "Don't even ask for payment! I'm reporting you to the authorities."),
    text(39992, "We're displeased with your late arrival. It's been noted on your record. "),
    text(39993, "Congratulations! Your have earned a promotion to " ORV_KIND1 "."),
    text(39994, "We are disappointed with you. You have been demoted to " ORV_KIND1 "."),
    unknown(40039),
    text(40040, "Local Imperial HQ"),
    unknown(40041), unknown(40042), unknown(40043), unknown(40044), unknown(40045), unknown(40046),
    text(40047, ""),
    text(40048, "Please take this " ORV_KIND1 " medal in thanks for good service."),
};

#undef ORV_VAR0
#undef ORV_DATE1
#undef ORV_TIME1
#undef ORV_TEXT3
#undef ORV_TEXT4
#undef ORV_DATE0
#undef ORV_KIND1
#undef ORV_KIND2
#undef ORV_KIND4
#undef ORV_SEQ_3018
#undef ORV_SYSTEM
#undef ORV_NOTHING
#undef ORV_PERSON
#undef ORV_SURNAME
#undef ORV_COMPANY

}  // namespace

// Exposes the whole table, unrecovered rows included, so a caller that walks it must check known
// before using text: an empty text alone doesn't tell a gap from row 40047, which is known and
// empty. The span points at constant data and stays valid for the life of the program.
std::span<const EmbeddedRow> embedded_rows() { return kRows; }

// Gives the raw bytes, control sequences included, as a view into the table that the caller need
// not copy. Id 39194 gives "passage for a small group"; 39199, which is listed but unrecovered,
// and 39369, which has no row, both give none, and the caller can't tell these two apart.
std::optional<std::string_view> embedded(std::uint16_t id) {
    // A linear scan, because the rows follow the search order described above and not the order of
    // their ids.
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [&](const EmbeddedRow& r) { return r.id == id; });
    // The end test has to come first: for an id without a row there is nothing to dereference, and
    // the short circuit keeps known from being read.
    if (row == std::end(kRows) || !row->known) return std::nullopt;
    // For row 40047 this is an optional that holds an empty view, so callers must test the
    // optional itself and not the length of the text.
    return row->text;
}

// Returns an owned UTF-8 string, the form that Var holds its text in. Bytes from 0x80 up grow to
// two, so a sequence's opening 0xFF becomes the character U+00FF, stored as C3 BF, and the three
// bytes FF 30 01 become four. Code that steps through sequences byte by byte therefore needs
// embedded, not this result.
std::optional<std::string> embedded_latin1(std::uint16_t id) {
    const auto bytes = embedded(id);
    // None is passed on instead of an empty string, since callers such as builtin_or choose their
    // fallback by it.
    if (!bytes) return std::nullopt;
    // Here text is the namespace that holds the Latin-1 conversion, not the row builder above:
    // name lookup before :: ignores functions, so the two don't clash.
    return text::latin1_to_utf8(*bytes);
}

}  // namespace orv_core::bulletin
