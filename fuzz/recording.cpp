// Fuzzes the input recording reader: the input is written to a scratch file and opened as
// a replay, as --replay does; every line of it is also read as a frame line, and a frame
// that reads must write a line that reads back to the same line.
#include "orvane/session/frame.hpp"
#include "orvane/session/session.hpp"

#include "scratch_file.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::session;
    static const orv_fuzz::ScratchFile file("replay.txt");
    std::ostringstream errors;
    (void)Session::open(std::nullopt, file.write(data, size), "", "", false, errors);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        auto frame = Frame::parse(line);
        if (!frame) continue;
        const std::string written = frame->line();
        auto again = Frame::parse(written);
        if (!again || again->line() != written) std::abort();
    }
    return 0;
}
