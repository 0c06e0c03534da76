// The German locale, whose decimal separator is a comma, in force while the guard lives: made
// by the build in its own folder (localedef), so that a test can show that number text never
// follows the C library's locale on any machine. It changes the locale of the whole process,
// so a test holds it only while nothing else runs.
#pragma once

#include <string>

namespace orv_test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Whether the locale was loaded and is in force; a test asserts this first.
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

}  // namespace orv_test
