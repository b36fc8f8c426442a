#include <array>
#include <cstdio>
#include <string>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// The demangled names of every symbol of the program, from nm.
std::string symbolsOf(const std::string& program) {
    std::string output;
    FILE* pipe = ::popen(("nm -C '" + program + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    ::pclose(pipe);
    return output;
}

TEST(ShippedProgram, LinksNoTestDoubleOrTestHook) {
    const std::string symbols = symbolsOf(TAVRILUNE_SHIPPED_PROGRAM);
    ASSERT_THAT(symbols, ::testing::HasSubstr("tavrilune::runProgram")) << "nm read no symbols";
    for (const char* name :
         {"FaultInjectingFileSystem", "ManualClock", "ManualExecutor", "SequentialUuidSource", "ManualScheduler",
          "FakePasteboard", "FakeKeySynthesizer", "FirstPollReportingScheduler"}) {
        EXPECT_THAT(symbols, ::testing::Not(::testing::HasSubstr(name))) << name;
    }
}

} // namespace
} // namespace tavrilune
