// Sets a C locale whose decimal point is a comma for one category while alive, and restores the
// locale before. scripts/setup generates the locales the tests name, so a test that needs one
// asserts on set() and fails, rather than passes without testing, when it is missing.
#pragma once

#include <clocale>
#include <cstring>
#include <optional>
#include <string>

namespace testsupport {

class DecimalCommaLocale {
  public:
    DecimalCommaLocale(int category, const char* name) : category_(category) {
        const char* current = std::setlocale(category, nullptr);
        previous_ = current ? current : "C";
        set_ = std::setlocale(category, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~DecimalCommaLocale() { std::setlocale(category_, previous_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool set() const { return set_; }

  private:
    int category_;
    std::string previous_;
    bool set_ = false;
};

// The locale of a test case while alive: "C", or a locale that writes decimals with a comma (then
// set() tells whether it is there and does).
class CaseLocale {
  public:
    CaseLocale(int category, const char* name) : category_(category) {
        if (std::strcmp(name, "C") != 0) {
            comma_.emplace(category, name);
            return;
        }
        const char* current = std::setlocale(category, nullptr);
        previous_ = current ? current : "C";
        std::setlocale(category, "C");
    }
    ~CaseLocale() {
        if (!comma_) std::setlocale(category_, previous_.c_str());
    }
    CaseLocale(const CaseLocale&) = delete;
    CaseLocale& operator=(const CaseLocale&) = delete;
    bool set() const { return !comma_ || comma_->set(); }

  private:
    int category_;
    std::string previous_;
    std::optional<DecimalCommaLocale> comma_;
};

} // namespace testsupport
