#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/platform/ScreenshotCapture.h"

namespace tavrilune {

class ScreenshotRecording;

// What the recording HUD shows of the recording: the indicator (a dot before the
// recording, the progress ring while it records and is exported), the status line, the
// stop button while recording, and the two buttons' actions. Main thread only.
class RecordSessionHUDViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with each recording HUD")
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed FINAL)
    Q_PROPERTY(bool showsRing READ showsRing NOTIFY changed FINAL)
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY changed FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY changed FINAL)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed FINAL)
    Q_PROPERTY(bool showsStop READ showsStop NOTIFY changed FINAL)
    Q_PROPERTY(QColor red READ red CONSTANT FINAL)

public:
    explicit RecordSessionHUDViewModel(ScreenshotRecording& recording, QObject* parent = nullptr);

    // The ring's share of the recording: elapsed over the total (at least 0.1 s), limited
    // to 0 … 1, while recording; full while exporting; empty before.
    static double progressFor(CaptureInteractionState phase, double elapsed, double total);
    // The ring's spoken value: the progress in whole percent, halves up, limited to 0 … 100.
    static QString progressTextFor(double progress);

    QString statusText() const;
    bool showsRing() const;
    QColor dotColor() const;
    double progress() const;
    QString progressText() const { return progressTextFor(progress()); }
    bool showsStop() const;
    static QColor red();
    static QColor orange();

    Q_INVOKABLE void stop();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    QPointer<ScreenshotRecording> recording_;
};

} // namespace tavrilune
