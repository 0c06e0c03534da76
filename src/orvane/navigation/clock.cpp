// The navigator's calendar: the daily tick that runs once for every calendar day the
// clock crosses (live markets, station offers, the place boards of the current system,
// contract deadlines) and the date texts.
#include "orvane/navigation/navigator.hpp"

#include "orvane/galaxy_map/galaxy_map.hpp"

namespace orvane::navigation {

std::uint32_t Navigator::today() const { return navigation::calendar_day(clock, start_clock); }

// Works through the crossed days in order, one DayTick each: from day 10 to day 13 it handles 11,
// 12 and 13. A clock that stands still or runs back gives an empty list.
std::vector<DayTick> Navigator::tick_days(const orv_content::AssetLookup& cache) {
    const std::uint32_t day = today();
    if (day <= calendar_day) return {};
    const std::uint32_t first = calendar_day + 1;
    calendar_day = day;
    // The test for 0 ends the loop when the counter wraps past the largest 32-bit day, where i <=
    // day alone would stay true.
    for (std::uint32_t i = first; i <= day && i != 0; ++i) crossed.push_back(i);

    const auto tables = market_tables();
    // Without tables or conditions only the markets are skipped; offers, boards and deadlines
    // still run.
    const auto trade = tables ? conditions(cache) : orv_core::Result<Conditions>(orv_core::Error{});
    std::vector<DayTick> ticks;
    for (std::uint32_t i = first; i <= day && i != 0; ++i) {
        DayTick tick{.expired = {}, .markets_updated = 0, .offers_first = 0, .offers_second = 0, .day = i};
        if (tables && trade) {
            const auto inputs = trade->inputs();
            for (auto& [key, live] : markets) {
                // Keeps a market from getting the same day twice.
                if (live.day >= i) continue;
                if (live.market.daily(*tables, inputs, live.random)) ++tick.markets_updated;
                live.day = i;
            }
        }
        daily_offers(cache, i, tick);
        if (boards_entered == system_index) daily_boards(cache, i);

        std::vector<Deadline> open;
        for (const Deadline& d : deadlines) {
            // A deadline falls due on its own day: day 12 expires in the tick for 12.
            if (d.day <= i) {
                tick.expired.push_back(d.contract);
                expired.push_back(d);
            } else {
                open.push_back(d);
            }
        }
        deadlines = std::move(open);
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

std::string Navigator::date_text() const { return galaxy_map::date_text(clock - start_clock); }

std::string Navigator::date_at(double t) const { return galaxy_map::date_text(t - start_clock); }

}  // namespace orvane::navigation
