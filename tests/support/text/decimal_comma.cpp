#include "support/text/decimal_comma.hpp"

#include <clocale>
#include <cstdlib>
#include <optional>

namespace orv_test {

// Through setlocale, not newlocale: the C library's newlocale keeps a copy of LOCPATH that
// it never frees, which the leak checker of the test build reports.
DecimalCommaLocale::DecimalCommaLocale() {
    previous_ = std::setlocale(LC_ALL, nullptr);
    // The C library looks for locales in LOCPATH when it loads one.
    const char* old = std::getenv("LOCPATH");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("LOCPATH", ORV_TEST_LOCPATH, 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (saved) ::setenv("LOCPATH", saved->c_str(), 1);
    else ::unsetenv("LOCPATH");
}

DecimalCommaLocale::~DecimalCommaLocale() {
    if (active_) std::setlocale(LC_ALL, previous_.c_str());
}

}  // namespace orv_test
