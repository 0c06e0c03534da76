// Fuzzes the reader of a release's checksum list (SHA256SUMS.txt) on any bytes: every
// entry read has a lower-case digest of 64 hexadecimal digits and a name without a leading
// "*", and the entries written back as "<digest> *<name>" lines read back equal.
#include "orv_launcher/update/release.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace update = orv_launcher::update;
    const auto entries = update::parse_checksums(orv_fuzz::text_of(data, size));
    if (!entries) {
        if (!entries.error().text.starts_with("Bad checksum line: ")) std::abort();
        return 0;
    }
    std::string written;
    for (const update::Checksum& entry : *entries) {
        if (entry.digest.size() != 64 || (!entry.name.empty() && entry.name.front() == '*')) std::abort();
        for (char c : entry.digest)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
        written += entry.digest + " *" + entry.name + "\n";
    }
    const auto again = update::parse_checksums(written);
    if (!again || *again != *entries) std::abort();
    return 0;
}
