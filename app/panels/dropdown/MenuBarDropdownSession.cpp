#include "app/panels/dropdown/MenuBarDropdownSession.h"

namespace tavrilune {

MenuBarDropdownSession::MenuBarDropdownSession(QObject* parent) : QObject(parent) {}

void MenuBarDropdownSession::publishOpenRequest(bool viaKeyboard) {
    openRequest_ = OpenRequest{QUuid::createUuid(), viaKeyboard};
    Q_EMIT openRequestChanged();
}

QString MenuBarDropdownSession::openRequestId() const {
    return openRequest_ ? openRequest_->id.toString(QUuid::WithoutBraces) : QString();
}

} // namespace tavrilune
