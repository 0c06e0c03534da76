#include "support/text/decimal_comma.hpp"

#include <cstdlib>
#include <optional>
#include <string>

namespace orv_test {

DecimalCommaLocale::DecimalCommaLocale() {
    // The C library looks for locales in LOCPATH when it loads one.
    const char* old = std::getenv("LOCPATH");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("LOCPATH", ORV_TEST_LOCPATH, 1);
    locale_ = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (saved) ::setenv("LOCPATH", saved->c_str(), 1);
    else ::unsetenv("LOCPATH");
    if (locale_) previous_ = ::uselocale(locale_);
}

DecimalCommaLocale::~DecimalCommaLocale() {
    if (!locale_) return;
    ::uselocale(previous_);
    ::freelocale(locale_);
}

}  // namespace orv_test
