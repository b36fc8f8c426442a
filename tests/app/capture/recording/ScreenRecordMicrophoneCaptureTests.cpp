#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordMicrophoneCapture.h"
#include "app/platform/fake/FakeAudioCapture.h"

namespace tavrilune {
namespace {

TEST(ScreenRecordMicrophoneCapture, HandsOnStampedFragmentsUntilStopped) {
    auto audio = std::make_shared<FakeAudioCapture>();
    ScreenRecordMicrophoneCapture microphone(audio);
    EXPECT_FALSE(microphone.prepare());
    EXPECT_FALSE(ScreenRecordMicrophoneCapture::requestAccess(*audio));
    audio->setUsable(AudioSource::microphone, true);
    ASSERT_TRUE(microphone.prepare());
    EXPECT_TRUE(ScreenRecordMicrophoneCapture::requestAccess(*audio));

    std::vector<AudioFragment> received;
    microphone.start([&](const AudioFragment& fragment) { received.push_back(fragment); });
    microphone.start([&](const AudioFragment& fragment) { received.push_back(fragment); });
    ASSERT_TRUE(audio->waitUntilRunning(AudioSource::microphone));
    audio->play(AudioSource::microphone, 12.5, 960);
    microphone.stop();
    audio->play(AudioSource::microphone, 12.52, 960);

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].time, 12.5);
    EXPECT_EQ(received[0].channels, 1);
    EXPECT_EQ(received[0].samples.size(), 960u);
    EXPECT_EQ(audio->startCount(), 1) << "a second start while running opens no second stream";
}

} // namespace
} // namespace tavrilune
