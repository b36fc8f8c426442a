#include "core/model/LaunchAtLoginStatus.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(LaunchAtLoginStatusTests, SwitchShowsOnWhileEnabledOrAwaitingApprovalAndAlwaysToggles) {
    using Status = LaunchAtLoginStatus;
    struct Case {
        Status status;
        bool switchOn;
    };
    for (const Case& c : {Case{Status::enabled, true}, Case{Status::notRegistered, false},
                          Case{Status::requiresApproval, true}, Case{Status::notFound, false}}) {
        EXPECT_EQ(isSwitchOn(c.status), c.switchOn) << static_cast<int>(c.status);
        EXPECT_TRUE(canToggle(c.status));
    }
}

} // namespace
} // namespace tavrilune
