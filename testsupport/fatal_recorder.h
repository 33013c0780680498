// Records fatal-error reports during a test instead of ending the test program.
#pragma once

#include <string>
#include <vector>

#include "platform/core/fatal.h"

namespace testsupport {

// While alive, every fatal-error report is appended to names() and the reporting routine returns.
class FatalErrorRecorder {
public:
    FatalErrorRecorder();
    ~FatalErrorRecorder();
    FatalErrorRecorder(const FatalErrorRecorder&) = delete;
    FatalErrorRecorder& operator=(const FatalErrorRecorder&) = delete;

    const std::vector<std::string>& names() const { return names_; }
    bool empty() const { return names_.empty(); }
    // The last report, or "" when none came.
    std::string last() const { return names_.empty() ? std::string() : names_.back(); }
    void clear() { names_.clear(); }

private:
    static void Record(std::string_view routine);
    std::vector<std::string> names_;
    platform::FatalErrorHandler previous_;
    FatalErrorRecorder* outer_;
};

// Absolute path of a file under testdata/.
std::string TestDataPath(const std::string& relative);

} // namespace testsupport
