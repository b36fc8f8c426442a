#include "core/model/AccessibilityPromptPolicy.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(AccessibilityPromptPolicyTest, PromptsOnceUntilReset) {
    AccessibilityPromptPolicy policy;
    EXPECT_EQ(policy, AccessibilityPromptPolicy());
    EXPECT_TRUE(policy.shouldPrompt());
    EXPECT_NE(policy, AccessibilityPromptPolicy());
    EXPECT_FALSE(policy.shouldPrompt());
    EXPECT_FALSE(policy.shouldPrompt());
    policy.reset();
    EXPECT_EQ(policy, AccessibilityPromptPolicy());
    EXPECT_TRUE(policy.shouldPrompt());
    EXPECT_FALSE(policy.shouldPrompt());
}

} // namespace
} // namespace tavrilune
