#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "media/module/MediaModuleLoader.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

// A file that is not there and one that is not a library both give the recording's own
// sentence, with the loader's reason kept for the log.
TEST(MediaModuleTests, UnloadableFilesGiveTheRecordingsSentence) {
    const fs::path notThere = fs::path(TAVRILUNE_TEST_OUTPUT) / "no-such-folder" / media_module::fileName;
    const fs::path notALibrary = fs::path(TAVRILUNE_TEST_FIXTURES) / "ocr" / "dark-theme.txt";
    for (const fs::path& path : {notThere, notALibrary}) {
        SCOPED_TRACE(path.string());
        try {
            (void)loadMediaModule(path);
            FAIL() << "loaded";
        } catch (const MediaModuleMissing& missing) {
            EXPECT_STREQ(missing.what(), "当前构建无法录屏。");
            EXPECT_FALSE(missing.reason().empty());
        }
    }
}

// The built module answers with a complete table whose functions work across the boundary:
// a 4×2 frame of two colours halves to one pixel of each.
TEST(MediaModuleTests, BuiltModuleScalesFrames) {
    const media_module::Module& module = mediaModule();
    EXPECT_EQ(module.interfaceVersion, media_module::interfaceVersion);
    for (const bool present :
         {module.makeLiveEncoder != nullptr, module.mergingAudioTracks != nullptr, module.renderAutoZoom != nullptr,
          module.exportGIF != nullptr, module.makeAudioCapture != nullptr, module.makeFrameScaler != nullptr}) {
        EXPECT_TRUE(present);
    }
    EXPECT_EQ(&mediaModule(), &module);

    std::vector<std::uint8_t> source;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t level = x < 2 ? 40 : 200;
            source.insert(source.end(), {level, level, level, 255});
        }
    }
    const auto scaler = module.makeFrameScaler(4, 2, 2, 1);
    ASSERT_TRUE(scaler);
    std::vector<std::uint8_t> target(2 * 4, 0);
    scaler->scale(source.data(), 16, target.data(), 8);
    EXPECT_NEAR(target[0], 40, 2);
    EXPECT_NEAR(target[4], 200, 2);
    EXPECT_EQ(target[3], 255);
}

} // namespace
} // namespace tavrilune
