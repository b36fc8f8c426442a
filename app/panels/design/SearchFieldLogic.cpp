#include "app/panels/design/SearchFieldLogic.h"

namespace tavrilune {

SearchFieldLogic::SearchFieldLogic(QObject* parent) : QObject(parent) {}

void SearchFieldLogic::setFocusRequestID(int id) {
    if (id == focusRequestID_) {
        return;
    }
    focusRequestID_ = id;
    Q_EMIT focusRequestIDChanged();
    if (onScreen_) {
        Q_EMIT focusRequested();
    }
}

void SearchFieldLogic::setFocused(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    Q_EMIT focusedChanged();
    Q_EMIT focusReported(focused);
}

} // namespace tavrilune
