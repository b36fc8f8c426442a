#pragma once

#include <memory>

#include <QApplication>
#include <gtest/gtest.h>

namespace tavrilune::testing {

// One widgets application for the whole test program on the offscreen platform, so that
// menus and dialogs show without a display. A program registers it once:
//   ::testing::AddGlobalTestEnvironment(new OffscreenWidgetsEnvironment); // gtest owns it
class OffscreenWidgetsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "tavrilune_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

} // namespace tavrilune::testing
