#include "app/panels/framework/PanelVisibilityState.h"

namespace tavrilune {

PanelVisibilityState::PanelVisibilityState(QObject* parent) : QObject(parent) {}

void PanelVisibilityState::setVisible(bool visible) {
    if (visible == isVisible_) {
        return;
    }
    isVisible_ = visible;
    Q_EMIT isVisibleChanged(visible);
}

} // namespace tavrilune
