#include "support/build/build_files.hpp"

#include "orvane/app/options.hpp"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace orv_test::build {

namespace fs = std::filesystem;

const char* beside_executable(const char* relative) {
    static std::mutex guard;
    static std::map<std::string, std::string> kept;  // nodes stay put: their texts are handed out
    const std::lock_guard lock(guard);
    auto [at, fresh] = kept.try_emplace(relative);
    if (fresh) {
        // Without the executable's path the path stays relative to the working folder, where
        // CTest starts the executable.
        const auto self = orvane::executable_path();
        at->second = ((self ? self->parent_path() : fs::path(".")) / relative).lexically_normal().string();
    }
    return at->second.c_str();
}

}  // namespace orv_test::build
