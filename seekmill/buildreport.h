#pragma once

// Where the stages of a search build report to: the control's four callbacks
// (progress text, second text, error text, progress count) and the totals
// the stages report at their start. An error also sets the build's abort
// flag, which the driver tests after every stage: the first error ends the
// build. A row left under a category that is gone (another program's write,
// an earlier build's) ends nothing: the stage names it as skipped and goes
// on, and the build counts it.

#include <cstdint>
#include <functional>
#include <string_view>

namespace orv::seekmill {

class BuildReport {
public:
    using TextCallback = std::function<void(std::string_view)>;
    using CountCallback = std::function<void(std::int32_t)>;

    // Unset callbacks report nothing.
    TextCallback stringOne;  // ReportStringOne
    TextCallback stringTwo;  // ReportStringTwo
    TextCallback error;      // ReportError
    CountCallback countTwo;  // ReportCountTwo
    CountCallback countOne;  // ReportCountOne

    void ReportStringOne(std::string_view text) const { call(stringOne, text); }
    void ReportStringTwo(std::string_view text) const { call(stringTwo, text); }
    void ReportCountOne(std::int32_t n) const { call(countOne, n); }
    void ReportCountTwo(std::int32_t n) const { call(countTwo, n); }
    // Reports the text and sets the abort flag.
    void ReportError(std::string_view text)
    {
        aborted_ = true;
        call(error, text);
    }

    // Names a row the stage leaves out (on the second text line) and counts it.
    void ReportSkipped(std::string_view text)
    {
        ++skipped_;
        call(stringTwo, text);
    }
    int skipped() const { return skipped_; }

    bool aborted() const { return aborted_; }
    void clearAbort() { aborted_ = false; }

private:
    template <class F, class A>
    static void call(const F& f, A a)
    {
        if (f)
            f(a);
    }

    bool aborted_ = false;
    int skipped_ = 0;
};

}  // namespace orv::seekmill
