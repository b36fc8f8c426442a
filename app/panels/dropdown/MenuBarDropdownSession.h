#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// What the dropdown's view learns of each opening, so that it can start afresh. Every
// opening publishes a new request, never equal to the one before; it is never cleared.
// Main thread.
class MenuBarDropdownSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dropdown's controller creates its one session.")
    Q_PROPERTY(bool hasOpenRequest READ hasOpenRequest NOTIFY openRequestChanged FINAL)
    Q_PROPERTY(QString openRequestId READ openRequestId NOTIFY openRequestChanged FINAL)
    Q_PROPERTY(bool openedViaKeyboard READ openedViaKeyboard NOTIFY openRequestChanged FINAL)

public:
    struct OpenRequest {
        QUuid id;
        // Opened at the pointer by hot key rather than under the status item.
        bool viaKeyboard = false;

        friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
    };

    explicit MenuBarDropdownSession(QObject* parent = nullptr);

    const std::optional<OpenRequest>& openRequest() const { return openRequest_; }
    // Publishes a fresh request.
    void publishOpenRequest(bool viaKeyboard);

    bool hasOpenRequest() const { return openRequest_.has_value(); }
    QString openRequestId() const;
    bool openedViaKeyboard() const { return openRequest_ && openRequest_->viaKeyboard; }

Q_SIGNALS:
    void openRequestChanged();

private:
    std::optional<OpenRequest> openRequest_;
};

} // namespace tavrilune
