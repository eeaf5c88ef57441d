#pragma once

#include <chrono>

#include "authoring/core/startup.h"

namespace orv::app::testing {

// Start-up without the splash's five seconds: pauses move the clock on.
class NoWaitClock final : public core::StartUpClock {
public:
    std::chrono::steady_clock::time_point now() override { return t_; }
    void pause(std::chrono::milliseconds d) override { t_ += d; }

private:
    std::chrono::steady_clock::time_point t_{};
};

}  // namespace orv::app::testing
