#include "support/build/build_files.hpp"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace orv_test::build {

namespace fs = std::filesystem;

const char* beside_executable(const char* relative) {
    static std::mutex guard;
    static std::map<std::string, std::string> kept;  // nodes stay put: their texts are handed out
    const std::lock_guard lock(guard);
    auto [at, fresh] = kept.try_emplace(relative);
    if (fresh) {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        // Without /proc the path stays relative to the working folder, where CTest starts
        // the executable.
        at->second = ((ec ? fs::path(".") : self.parent_path()) / relative).lexically_normal().string();
    }
    return at->second.c_str();
}

}  // namespace orv_test::build
