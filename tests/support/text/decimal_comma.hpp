// The German locale, whose decimal separator is a comma, for the calling thread while the
// guard lives: made by the build in its own folder (localedef), so that a test can show that
// number text never follows the C library's locale on any machine.
#pragma once

#include <locale.h>

namespace orv_test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Whether the locale was loaded and is in force; a test asserts this first.
    bool active() const { return locale_ != nullptr; }

private:
    locale_t locale_ = nullptr;
    locale_t previous_ = nullptr;
};

}  // namespace orv_test
