// The fuzz targets' main in the test build: feeds every file of the folders (or the files)
// named on the command line to the target once, in name order, so that CTest runs each
// target over its seeds in seconds under the sanitizers of the test build. A folder with
// no file fails: a target without seeds would pass without testing anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool feed(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.reserve(1);  // a pointer that is not null, as libFuzzer passes for an empty input
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER-OR-FILE...\n", argv[0]);
        return 2;
    }
    std::size_t fed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path at = argv[i];
        std::error_code ec;
        if (!fs::is_directory(at, ec)) {
            if (!feed(at)) return 1;
            ++fed;
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(at, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "cannot list %s: %s\n", at.c_str(), ec.message().c_str());
            return 1;
        }
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "no seed in %s\n", at.c_str());
            return 1;
        }
        for (const fs::path& f : files) {
            if (!feed(f)) return 1;
            ++fed;
        }
    }
    std::printf("%zu inputs\n", fed);
    return 0;
}
