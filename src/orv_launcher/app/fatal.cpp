/*
 * Turns an uncaught exception into readable text and leaves it in launcher.log and on standard
 * error. install_fault_handler makes the runtime call on_terminate, which passes the current
 * exception through fault_report to report_fatal and then aborts; other code can call the two
 * functions directly.
 */
#include "orv_launcher/app/fatal.hpp"

#include "orv_launcher/config/root.hpp"
#include "orv_launcher/desktop/process.hpp"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <memory>
#include <typeinfo>

#include <unistd.h>

namespace orv_launcher {
namespace {

std::string demangled(const char* name) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; on failure
    // the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            // A signal interrupted the write before any byte went out: try again. Other errors
            // drop the rest.
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

[[noreturn]] void on_terminate() {
    report_fatal(fault_report(std::current_exception()));
    std::abort();
}

}  // namespace

std::string fault_report(std::exception_ptr fault) {
    std::string description = "a fault without a description";
    // Null when the runtime terminated with no exception in flight; the default description then
    // stands.
    if (fault) {
        try {
            std::rethrow_exception(fault);
        } catch (const std::exception& e) {
            description = demangled(typeid(e).name()) + ": " + e.what();
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            description = type != nullptr ? "an exception of type " + demangled(type->name()) : "an unknown exception";
        }
    }
    return "The launcher stopped unexpectedly:\n\n" + description;
}

void report_fatal(std::string_view text) {
    const std::filesystem::path saves = config::find_root() / "saves";
    std::error_code ec;
    std::filesystem::create_directories(saves, ec);
    if (const auto fd = desktop::open_log(saves / "launcher.log")) {
        write_all(*fd, text);
        write_all(*fd, "\n");
        ::close(*fd);
    }
    std::string line(text);
    line += '\n';
    write_all(STDERR_FILENO, line);
}

void install_fault_handler() { std::set_terminate(on_terminate); }

}  // namespace orv_launcher
