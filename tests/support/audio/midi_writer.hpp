// A standard MIDI file (format 1) of a parsed HMP song, for programs that play MIDI files:
// division 192, a first track holding only the songs' fixed tempo (1,605,632 us a quarter
// note), then one track per HMP track with its events as they stand.
#pragma once

#include "orv_core/audio/hmp.hpp"
#include "support/bytes/byte_builder.hpp"

namespace orv_test::midi {

Bytes from_hmp(const orv_core::hmp::HmpSong& song);

}  // namespace orv_test::midi
