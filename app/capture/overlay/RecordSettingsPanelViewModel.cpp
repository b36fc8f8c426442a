#include "app/capture/overlay/RecordSettingsPanelViewModel.h"

#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/capture/session/ScreenshotRecording.h"
#include "app/platform/QtStrings.h"
#include "core/recording/RecordDurationSecondsFieldLogic.h"

namespace tavrilune {

namespace Field = RecordDurationSecondsFieldLogic;

RecordSettingsPanelViewModel::RecordSettingsPanelViewModel(ScreenshotRecording& recording, QObject* parent)
    : QObject(parent), recording_(&recording) {
    for (auto signal : {&ScreenshotRecording::draftChanged, &ScreenshotRecording::regionChanged}) {
        connect(&recording, signal, this, &RecordSettingsPanelViewModel::changed);
    }
}

const ScreenRecordSettings& RecordSettingsPanelViewModel::draft() const {
    return recording_ ? recording_->draft() : ScreenRecordSettings::defaults();
}

template <auto field, typename Value>
void RecordSettingsPanelViewModel::edit(Value value) {
    if (recording_) {
        recording_->setDraftField<field>(std::move(value));
    }
}

// The readers and setters of the rows the popover shows as the draft holds them.
#define TAVRILUNE_RECORD_POPOVER_DEFINE_flag(property, setter, field)                                                  \
    bool RecordSettingsPanelViewModel::property() const { return draft().*field; }                                     \
    void RecordSettingsPanelViewModel::setter(bool value) { edit<field>(value); }
#define TAVRILUNE_RECORD_POPOVER_DEFINE_choice(property, setter, field)                                                \
    QString RecordSettingsPanelViewModel::property() const { return qString(rawValue(draft().*field)); }               \
    void RecordSettingsPanelViewModel::setter(const QString& raw) {                                                    \
        using Choice = std::remove_cvref_t<decltype(draft().*field)>;                                                  \
        if (const std::optional<Choice> value = fromRawValue<Choice>(raw.toStdString())) {                             \
            edit<field>(*value);                                                                                       \
        }                                                                                                              \
    }
#define TAVRILUNE_RECORD_POPOVER_DEFINE_readFlag(property, field)                                                      \
    bool RecordSettingsPanelViewModel::property() const { return draft().*field; }
#define TAVRILUNE_RECORD_POPOVER_DEFINE_own(field)
#define TAVRILUNE_RECORD_POPOVER_DEFINE_none(field)
#define TAVRILUNE_RECORD_POPOVER_DEFINE(Type, name, fallback, written, popover, panel)                                 \
    TAVRILUNE_SETTING_COLUMN(TAVRILUNE_RECORD_POPOVER_DEFINE_, popover, &ScreenRecordSettings::name)
TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_POPOVER_DEFINE)
#undef TAVRILUNE_RECORD_POPOVER_DEFINE
#undef TAVRILUNE_RECORD_POPOVER_DEFINE_none
#undef TAVRILUNE_RECORD_POPOVER_DEFINE_own
#undef TAVRILUNE_RECORD_POPOVER_DEFINE_readFlag
#undef TAVRILUNE_RECORD_POPOVER_DEFINE_choice
#undef TAVRILUNE_RECORD_POPOVER_DEFINE_flag

bool RecordSettingsPanelViewModel::presetSelected(std::int64_t seconds, double duration) {
    return static_cast<double>(seconds) == std::round(duration);
}

QString RecordSettingsPanelViewModel::sizeTextFor(double width, double height) {
    return QStringLiteral("%1 × %2")
        .arg(static_cast<qlonglong>(std::round(std::abs(width))))
        .arg(static_cast<qlonglong>(std::round(std::abs(height))));
}

QVariantList RecordSettingsPanelViewModel::presets() const {
    QVariantList list;
    for (const std::int64_t seconds : ScreenRecordSettings::durationPresets) {
        list.append(QVariantMap{{QStringLiteral("seconds"), static_cast<int>(seconds)},
                                {QStringLiteral("title"), QStringLiteral("%1s").arg(seconds)},
                                {QStringLiteral("selected"), presetSelected(seconds, durationSeconds())}});
    }
    return list;
}

QVariantList RecordSettingsPanelViewModel::frameRates() const {
    QVariantList list;
    for (const std::int64_t rate : ScreenRecordSettings::allowedFrameRates) {
        list.append(static_cast<int>(rate));
    }
    return list;
}

bool RecordSettingsPanelViewModel::showsAutoZoomTip() const { return recording_ && recording_->showsAutoZoomTip(); }

QString RecordSettingsPanelViewModel::audioTooltip() const {
    return isMP4() ? QStringLiteral("把电脑播放的声音和麦克风录进视频")
                   : QStringLiteral("GIF 没有声音，选择 MP4 才能录制");
}

QString RecordSettingsPanelViewModel::microphoneTitle() const {
    return isMP4() ? QStringLiteral("麦克风") : QStringLiteral("麦克风（仅 MP4）");
}

QString RecordSettingsPanelViewModel::autoZoomTitle() const {
    return isMP4() ? QStringLiteral("自动运镜") : QStringLiteral("自动运镜（仅 MP4）");
}

QString RecordSettingsPanelViewModel::sizeText() const {
    if (!recording_) {
        return {};
    }
    const std::optional<ScreenshotRect> selection = recording_->selectionRect();
    return selection ? sizeTextFor(selection->width, selection->height) : QString();
}

ScreenRecordStorageEstimate RecordSettingsPanelViewModel::storageEstimate() const {
    if (!recording_) {
        return {};
    }
    const std::optional<ScreenshotRect> selection = recording_->selectionRect();
    return ScreenRecordStorageEstimate::estimate(draft(), selection ? std::abs(selection->width) : 0,
                                                 selection ? std::abs(selection->height) : 0,
                                                 recording_->backingScale());
}

QString RecordSettingsPanelViewModel::estimateCaption() const {
    return QString::fromStdString(storageEstimate().caption());
}

void RecordSettingsPanelViewModel::setDuration(double seconds) {
    if (recording_) {
        recording_->setDuration(seconds);
    }
}

void RecordSettingsPanelViewModel::setFramesPerSecond(int fps) {
    edit<&ScreenRecordSettings::framesPerSecond>(ScreenRecordSettings::clampFPS(fps));
}

void RecordSettingsPanelViewModel::setMP4(bool mp4) {
    edit<&ScreenRecordSettings::exportFormat>(mp4 ? ScreenRecordFileFormat::mp4 : ScreenRecordFileFormat::gif);
}

void RecordSettingsPanelViewModel::setHighQuality(bool high) {
    edit<&ScreenRecordSettings::quality>(high ? ScreenRecordQuality::high : ScreenRecordQuality::low);
}

void RecordSettingsPanelViewModel::setRecordMicrophone(bool on) {
    if (recording_) {
        recording_->setMicrophone(on);
    }
}

void RecordSettingsPanelViewModel::setAutoZoomEnabled(bool on) {
    if (recording_) {
        recording_->setAutoZoomEnabled(on);
    }
}

void RecordSettingsPanelViewModel::dismissAutoZoomTip() {
    if (recording_) {
        recording_->dismissAutoZoomTip();
    }
}

void RecordSettingsPanelViewModel::enableAutoZoomFromTip() {
    if (recording_) {
        recording_->enableAutoZoomFromTip();
    }
}

void RecordSettingsPanelViewModel::cancel() {
    if (recording_) {
        recording_->closePopover();
    }
}

void RecordSettingsPanelViewModel::start() {
    if (recording_) {
        recording_->start();
    }
}

QString RecordSettingsPanelViewModel::durationLabel(double seconds) const {
    return QString::fromStdString(Field::label(seconds));
}

void RecordSettingsPanelViewModel::applyDurationText(const QString& text) {
    if (const auto value = Field::applyDraftIfValid(text.toStdString(), durationSeconds())) {
        setDuration(*value);
    }
}

QString RecordSettingsPanelViewModel::commitDurationText(const QString& text) {
    const Field::Commit commit = Field::commit(text.toStdString(), durationSeconds());
    if (commit.value) {
        setDuration(*commit.value);
    }
    return QString::fromStdString(Field::label(durationSeconds()));
}

QString RecordSettingsPanelViewModel::durationTextAfterChange(const QString& text, bool focused) const {
    return QString::fromStdString(Field::draftAfterBoundChange(text.toStdString(), focused, durationSeconds()));
}

} // namespace tavrilune
