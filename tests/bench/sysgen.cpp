// Star-system generation over 1,000 synthetic systems (singles and multiple stars of
// varied seeds and start masses, with names), reusing one generator as the navigator does;
// the reported time is per 1,000 systems.
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sysgen.hpp"
#include "support/world/names_text.hpp"
#include "support/world/sysgen_tables.hpp"
#include "support/world/system_block.hpp"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using orv_core::sysgen::Generator;
using orv_core::sysgen::Params;

// Builds the same list on every call, since each field is computed from s alone; timings of two
// builds therefore compare equal work.
std::vector<Params> systems() {
    std::vector<Params> out;
    for (std::uint32_t s = 1; s <= 1000; ++s) {
        Params p;
        // The unsigned product wraps modulo 2^32, and as the multiplier is odd, the 1,000 values
        // of s give 1,000 different products.
        p.seed = 0x9E3779B9u * s;
        // s * 7919 reaches at most 7,919,000, so the start masses run from 60,007,919 to
        // 67,919,000.
        p.start_mass = 60000000 + (s * 7919u) % 900000000;
        // Every eighth system gets a multiplicity from 1 to 7, the others 0: s = 8 gives 1 + 1 =
        // 2, s = 56 gives 1 + 0 = 1.
        p.multiplicity = s % 8 == 0 ? 1 + s % 7 : 0;
        p.tech_level = (s * 37) % 256;
        p.id = 0x03FFE001;
        // Copies the five letters without a terminating zero; the rest of the name stays as Params
        // leaves it.
        std::memcpy(p.name.data(), "Bench", 5);
        out.push_back(p);
    }
    return out;
}

void BM_Generate1000Systems(benchmark::State& state) {
    orv_test::world::SystemBlock b(329);
    orv_test::world::add_sysgen_tables(b);
    const auto block = b.bytes();
    const auto tables = *orv_core::galaxy::Tables::from_bytes(block);
    orv_test::world::NamesText text;
    // Entries 6 to 17 get 300, and the offset of 12 puts the 50s into entries 18 to 29, so the two
    // groups never overlap.
    for (std::uint32_t k = 6; k <= 17; ++k) {
        text.header[k] = 300;
        text.header[k + 12] = 50;
    }
    const auto text_bytes = text.bytes();
    const auto names = *orv_core::names::Names::from_bytes(text_bytes);
    auto generator = Generator::create(tables);
    generator.set_names(names);
    // Made before the timed loop, so that building the list is not part of the figure.
    const auto list = systems();
    std::uint64_t bodies = 0;
    for (auto _ : state) {
        for (const auto& p : list) {
            const auto count = generator.generate(p);
            // A system that fails to generate adds no bodies, yet it still counts in the divisor
            // of the mean below.
            if (count.ok()) bodies += *count;
        }
        benchmark::DoNotOptimize(bodies);
    }
    // bodies runs on over all iterations, so it is divided by both: 24,000 bodies after 3
    // iterations give 24,000 / 3,000 = 8.
    state.counters["bodies/system"] =
        benchmark::Counter(static_cast<double>(bodies) / (1000.0 * static_cast<double>(state.iterations())));
}
BENCHMARK(BM_Generate1000Systems)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
