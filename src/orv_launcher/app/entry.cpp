#include "orv_launcher/app/entry.hpp"

#include "orv_core/base/format.hpp"
#include "orv_launcher/app/fatal.hpp"
#include "orv_launcher/draw/background.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace orv_launcher {

int main() { return main(Sources::process()); }

int main(const Sources& sources) {
    install_fault_handler();
    // Once, before any thread: the release service's client (self-update).
    curl_global_init(CURL_GLOBAL_DEFAULT);
    shell::WindowOptions options;
    options.title = "Varanthe: Vessamund (Ostrel 3) Launcher";
    options.app_name = "orvane Launcher";
    // Three quarters of the canvas; at least half of it.
    options.width = 1152;
    options.height = 768;
    options.min_width = 768;
    options.min_height = 512;
    options.icon = draw::window_icon();
    auto ran = shell::run(options, [&](shell::Context& ctx) { return App::create(ctx, sources); });
    if (!ran) {
        report_fatal(orv_core::format("The launcher could not open its window.\n\n{}", ran.error().text));
        return kExitWindowFailed;
    }
    // Workers may still run: end here, without waiting and without tearing down what
    // they use.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace orv_launcher
