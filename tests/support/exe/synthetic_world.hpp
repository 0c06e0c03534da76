// What a game on the synthetic installation reads from its executable beyond the decoders'
// tables, made from the byte layouts and nothing of the DOS game:
//   - the galaxy and special-system tables with the star-system generator's tables, the
//     syllables that name every generated star, and the start systems of the navigator's
//     tests (support/navigation/start_world.hpp): start types 0, 2 and 3 begin at a port
//     in their slot; type 1's system is listed, but the one hand-made layout known puts
//     its station in slot 112, not in type 1's slot 110; drive classes 1..14 whose reach
//     grows with the class;
//   - a neighbour of type 0's system within the start ship's jump range (kNeighbour, named
//     kNeighbourName): a star of its own special sector, settled at tech level 200, whose
//     bodies include an orbital station and a starport; type 0's record and the
//     neighbour's make traders and bay ships but no pirates; the neighbour is on the
//     federal side (military recruitment on its stations' boards, kNeighbourSide);
//   - the scripts' news journal (kJournalName), opened by mission 0 with every new game;
//   - a board advert of the mission scripts: mission 0, started with every new game, adds
//     the entry kBoardAdvert to the script menu whenever the game enters the bulletin
//     board (global 0 pulsed with 1) outside Talvenor until it is taken; its message
//     (table 20) is kBoardAdvertText; chosen, it opens the scripts' dialog of a delivery
//     to Talvenor (below);
//   - flight statistics for the start ships: 20 (the default flight record), 23 (types 1
//     and 2), 31 (type 0) and 38 (type 3), each with a mass and so a hull; and for every
//     other hull from 14 to 71 (every model of the traffic lists and the escape vehicles),
//     so that the ships spawned at start have hulls too (ship_models.hpp draws them all);
//   - the scene models: 175, a lit box at scale 7, and the three scenes that draw it as a
//     child model: 172 (the tombstone of the game-over screen), 177 and 176 (the intro's
//     first and second scene);
//   - the galaxy map's models: 166, a grid over the 3 x 3 sectors round the cursor; 171,
//     the star field, which draws a sector's stars as light points; 170 and 169, the
//     markers of the current system and of the selected star; and one feature mark for
//     every special sector's model (168, 173, 174, 341..345);
//   - the flight view's sky models: 315, the background star field, a scatter of short
//     dashes round the view's centre; 109, the space dust and clouds, a small cross.
//   The declared rows of the start station (73), the scene, map and sky models and of the
//   models drawn in flight (ship_models.hpp) are this installation's own: only the release
//   tables of its test variant vouch for them, so the decoders' tests, which use the
//   build's declared table, still refuse their programs.
#pragma once

#include "support/bytes/byte_builder.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/system_block.hpp"

#include "orv_convert/embedded/declared_models.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv_test::exe {

// The galaxy tables blob of every layout.
world::GalaxyBlob synthetic_galaxy();
// The special-system block of a layout with `records` system records; every station
// kind that takes its model from the block is the reference station.
world::SystemBlock synthetic_systems(std::uint32_t records);
inline constexpr std::uint32_t kSyntheticStationModel = 74;
// The hand-made start systems' station model, which the synthetic installation draws and
// shapes as the reference station; its declared row is vouched for with the scenes'.
inline constexpr std::uint32_t kStartStationModel = 73;

// The neighbour: sector (5910, 5416), star 0, special key 2 (special star 6).
inline constexpr std::uint32_t kNeighbourSectorX = 5910, kNeighbourSectorY = 5416;
inline constexpr std::uint32_t kNeighbourKey = 2, kNeighbourStar = 6;
inline constexpr std::uint32_t kNeighbour = kNeighbourSectorX | (kNeighbourSectorY << 13);
inline constexpr std::string_view kNeighbourName = "Talvenor";  // system string 6
// What type 0's record and the neighbour's hold: market input 1 and the trade level.
inline constexpr std::uint8_t kSettledPopulation = 5, kSettledTrade = 2;
// The neighbour is held by the federal side (side 2 of its class word): its stations'
// boards carry the military recruitment advert, and their Military desks offer missions
// (deliveries to Gateway).
inline constexpr std::uint16_t kNeighbourSide = 2;

// The scripts' board advert: message 400 of table 20, and its text.
inline constexpr std::uint8_t kAdvertTable = 20;
inline constexpr std::uint32_t kAdvertIndex = 400;
inline constexpr std::int32_t kBoardAdvert = 0x8000 | (kAdvertTable << 9) | kAdvertIndex;
inline constexpr std::string_view kBoardAdvertText =
    "PILOT WANTED: seed grain for the Talvenor farms. Fair pay on delivery.";

// Mission 0 answers its advert as a DOS mission script answers the entries it posts.
// Chosen, the advert opens the scripts' dialog (a menu of screen type 1, which the game
// shows on its Script screen): the title kGrainTitle, the client's request as a menu line,
// and four rows, the questions kGrainAskPay and kGrainAskDue, the acceptance kGrainAccept
// and the built-in "Hang up." (kHangUp), which the game answers by closing the dialog.
// The lines and rows carry the reward (word 0) and the day the grain is due (word 1),
// kGrainDays after the choice. Each question is answered by a menu line (kGrainPay,
// kGrainDue). Acceptance gives a delivery contract to Talvenor (game statement 49: the
// reward, due that day), which the first day tick in Talvenor settles and pays; the advert
// is then taken (global kGrainTakenGlobal) and the dialog offers only "Hang up.". The
// advert is posted on no board once taken, and never in Talvenor, where the grain goes.
inline constexpr std::int32_t kGrainReward = 1250;  // credits
inline constexpr std::int32_t kGrainDays = 21;
inline constexpr std::int32_t kGrainTakenGlobal = 21;  // 1 once accepted
inline constexpr std::int32_t kGrainDueGlobal = 22;    // the due time, in the scripts' seconds
constexpr std::int32_t advert_message(std::uint32_t index) {
    return 0x8000 | (kAdvertTable << 9) | static_cast<std::int32_t>(index);
}
inline constexpr std::uint32_t kGrainTitle = 410, kGrainRequest = 411, kGrainAskPay = 412, kGrainAskDue = 413,
                               kGrainAccept = 414, kGrainPay = 415, kGrainDue = 416, kGrainAccepted = 417;
// The built-in hang-up code; its text is message 63 of table 12.
inline constexpr std::int32_t kHangUp = 38975;
inline constexpr std::string_view kHangUpText = "Hang up.";
inline constexpr std::string_view kGrainTitleText = "Seed grain for Talvenor";
inline constexpr std::string_view kGrainAskPayText = "\"What's the pay?\"";
inline constexpr std::string_view kGrainAskDueText = "\"When must it be there?\"";
inline constexpr std::string_view kGrainAcceptText = "\"OK - I'll carry it.\"";
// The dialog's message of table 20 at `index` as the executable stores it (variable 0, the
// reward, and variable 1, the due day as a date, by their control sequences); none for
// another index.
std::optional<std::string> grain_message(std::uint32_t index);
// The texts with words, written out for a reward and a due date's text.
std::string grain_request(std::int32_t reward, std::string_view due);
std::string grain_pay(std::int32_t reward);
std::string grain_due(std::string_view due);
std::string grain_accepted(std::int32_t reward, std::string_view due);

// The scripts' news journal: mission 0, at every new game, opens it (its slot's number kept
// in global 20, the journal of the first story role), has it stocked at the stations,
// subscribes the player for kJournalDays days and puts article kNewsArticle on its queue,
// which the new game's first issue publishes. The article is long enough to scroll.
inline constexpr std::string_view kJournalName = "Gateway Courier";
inline constexpr std::int32_t kJournalMasthead = 0;
inline constexpr std::int32_t kJournalPeriod = 7;      // days between issues
inline constexpr std::int32_t kJournalRetention = 60;  // days an article stays listed
inline constexpr std::int32_t kJournalDays = 60;       // days of the subscription
inline constexpr std::int32_t kNewsArticle = 12;
inline constexpr std::int32_t kJournalGlobal = 20;
// The journal page's messages (table 19): the heading beside the scroll arrows, the
// bylines' label, and the subscription lines (the first with the issues still to come).
inline constexpr std::uint8_t kJournalTable = 19;
inline constexpr std::string_view kIssueHeading = "Arrows scroll the issue";
inline constexpr std::string_view kBylineLabel = "by";
inline constexpr std::string_view kSubscribedLine = "Subscribed: \xFF\x01 issues to come";
inline constexpr std::string_view kUnsubscribedLine = "Not subscribed";

// The 48-byte statistics block of a hull (14..71: the start ships, the traffic models and
// the escape vehicles); none for any other model.
std::optional<Bytes> ship_stats(std::uint32_t model);

inline constexpr std::uint32_t kSceneBox = 175;
inline constexpr std::uint32_t kTombstone = 172;
inline constexpr std::uint32_t kIntroSecondScene = 176;
inline constexpr std::uint32_t kIntroFirstScene = 177;

inline constexpr std::uint32_t kMapGrid = 166;
inline constexpr std::uint32_t kMapSelection = 169;
inline constexpr std::uint32_t kMapHere = 170;
inline constexpr std::uint32_t kMapStars = 171;
inline constexpr std::uint32_t kMapFeatures[] = {168, 173, 174, 341, 342, 343, 344, 345};

inline constexpr std::uint32_t kBackgroundStars = 315;
inline constexpr std::uint32_t kDustAndClouds = 109;

// The declared rows of the start station (73), the scene, map and sky models and the
// models drawn in flight (ship_models.hpp), in model order.
std::span<const orv_convert::embedded::DeclaredRow> scene_model_rows();

// A scene, map or sky model's program, vertex and normal tables at their declared lengths.
struct SceneModel {
    Bytes program, vertices, normals;
};
std::optional<SceneModel> scene_model(std::uint32_t model);

}  // namespace orv_test::exe
