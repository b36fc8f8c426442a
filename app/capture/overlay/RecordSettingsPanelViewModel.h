#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/recording/ScreenRecordSettings.h"
#include "core/recording/ScreenRecordStorageEstimate.h"

// What a row of the recording settings table adds to the popover's model, by its popover
// column.
#define TAVRILUNE_RECORD_POPOVER_PROPERTY(Type, name, fallback, written, popover, panel)                               \
    TAVRILUNE_SETTING_PROPERTY(popover, changed)
#define TAVRILUNE_RECORD_POPOVER_ACCESSORS(Type, name, fallback, written, popover, panel)                              \
    TAVRILUNE_SETTING_ACCESSORS(popover)

namespace tavrilune {

class ScreenshotRecording;

// What the record settings popover shows of the recording's draft, and every edit it
// makes: rows dimmed and disabled by format and zoom, titles and tooltips, the presets,
// the header's size, the storage estimate, and the duration box's rules. Main thread only.
class RecordSettingsPanelViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with each record settings panel")
    Q_PROPERTY(double durationSeconds READ durationSeconds NOTIFY changed FINAL)
    // One map per preset: "seconds", "title" ("5s") and "selected".
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed FINAL)
    Q_PROPERTY(int framesPerSecond READ framesPerSecond NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList frameRates READ frameRates CONSTANT FINAL)
    Q_PROPERTY(bool isMP4 READ isMP4 NOTIFY changed FINAL)
    Q_PROPERTY(bool highQuality READ highQuality NOTIFY changed FINAL)
    // A property per row of the recording settings table whose popover column says so.
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_POPOVER_PROPERTY)
    Q_PROPERTY(bool showsAutoZoomTip READ showsAutoZoomTip NOTIFY changed FINAL)
    Q_PROPERTY(bool audioRowEnabled READ isMP4 NOTIFY changed FINAL)
    Q_PROPERTY(double audioRowOpacity READ audioRowOpacity NOTIFY changed FINAL)
    Q_PROPERTY(QString audioTooltip READ audioTooltip NOTIFY changed FINAL)
    Q_PROPERTY(QString microphoneTitle READ microphoneTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString autoZoomTitle READ autoZoomTitle NOTIFY changed FINAL)
    Q_PROPERTY(bool zoomChoicesEnabled READ zoomChoicesEnabled NOTIFY changed FINAL)
    Q_PROPERTY(double zoomChoicesOpacity READ zoomChoicesOpacity NOTIFY changed FINAL)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed FINAL)
    Q_PROPERTY(QString estimateCaption READ estimateCaption NOTIFY changed FINAL)
    Q_PROPERTY(bool estimateIsLarge READ estimateIsLarge NOTIFY changed FINAL)

public:
    static constexpr double dimmedOpacity = 0.45;

    explicit RecordSettingsPanelViewModel(ScreenshotRecording& recording, QObject* parent = nullptr);

    // The preset that n seconds selects: the duration rounded, halves away from zero.
    static bool presetSelected(std::int64_t seconds, double duration);
    // "101 × 50": the selection's points rounded, halves away from zero.
    static QString sizeTextFor(double width, double height);

    double durationSeconds() const { return draft().durationSeconds; }
    QVariantList presets() const;
    int framesPerSecond() const { return static_cast<int>(draft().framesPerSecond); }
    QVariantList frameRates() const;
    bool isMP4() const { return draft().exportFormat == ScreenRecordFileFormat::mp4; }
    bool highQuality() const { return draft().quality == ScreenRecordQuality::high; }
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_POPOVER_ACCESSORS)
    bool showsAutoZoomTip() const;
    double audioRowOpacity() const { return isMP4() ? 1 : dimmedOpacity; }
    QString audioTooltip() const;
    QString microphoneTitle() const;
    QString autoZoomTitle() const;
    bool zoomChoicesEnabled() const { return isMP4() && autoZoomEnabled(); }
    double zoomChoicesOpacity() const { return zoomChoicesEnabled() ? 1 : dimmedOpacity; }
    QString sizeText() const;
    ScreenRecordStorageEstimate storageEstimate() const;
    QString estimateCaption() const;
    bool estimateIsLarge() const { return storageEstimate().isLarge(); }

    // Edits of the draft; the sound and zoom choices are also stored at once, as the
    // recording settings table says of each.
    Q_INVOKABLE void setDuration(double seconds);
    Q_INVOKABLE void setFramesPerSecond(int fps);
    Q_INVOKABLE void setMP4(bool mp4);
    Q_INVOKABLE void setHighQuality(bool high);
    Q_INVOKABLE void setRecordMicrophone(bool on);
    Q_INVOKABLE void setAutoZoomEnabled(bool on);
    Q_INVOKABLE void dismissAutoZoomTip();
    Q_INVOKABLE void enableAutoZoomFromTip();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void start();

    // The duration box.
    Q_INVOKABLE QString durationLabel(double seconds) const;
    Q_INVOKABLE void applyDurationText(const QString& text);
    // Stores what the text reads as and returns the text the box shows afterwards.
    Q_INVOKABLE QString commitDurationText(const QString& text);
    Q_INVOKABLE QString durationTextAfterChange(const QString& text, bool focused) const;

Q_SIGNALS:
    void changed();

private:
    const ScreenRecordSettings& draft() const;
    // Sets one field of the draft through the recording, which knows when it is stored.
    template <auto field, typename Value>
    void edit(Value value);

    QPointer<ScreenshotRecording> recording_;
};

} // namespace tavrilune
