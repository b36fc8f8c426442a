#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The focus bookkeeping of the panel search field. The owner asks for focus by
// changing a counter; the number the field first appears with asks for nothing, and
// setting the same number again asks for nothing either. Every gain or loss of focus
// is reported once.
class SearchFieldLogic : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int focusRequestID READ focusRequestID WRITE setFocusRequestID NOTIFY focusRequestIDChanged FINAL)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged FINAL)

public:
    explicit SearchFieldLogic(QObject* parent = nullptr);

    int focusRequestID() const { return focusRequestID_; }
    void setFocusRequestID(int id);
    bool focused() const { return focused_; }
    void setFocused(bool focused);

    void classBegin() override {}
    // From here on a new request number focuses the field.
    void componentComplete() override { onScreen_ = true; }

Q_SIGNALS:
    void focusRequestIDChanged();
    void focusedChanged();
    // The field should take keyboard focus now.
    void focusRequested();
    // The field gained or lost focus.
    void focusReported(bool focused);

private:
    int focusRequestID_ = 0;
    bool focused_ = false;
    bool onScreen_ = false;
};

} // namespace tavrilune
