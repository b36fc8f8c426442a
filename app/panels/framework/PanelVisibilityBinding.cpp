#include "app/panels/framework/PanelVisibilityBinding.h"

#include <QQuickItem>

#include "app/panels/framework/PanelVisibilityState.h"

namespace tavrilune {

void bindPanelVisibility(PanelVisibilityState& visibility, QQuickItem* content) {
    static constexpr char property[] = "isPanelVisible";
    if (content == nullptr || content->metaObject()->indexOfProperty(property) < 0) {
        return;
    }
    content->setProperty(property, visibility.isVisible());
    QObject::connect(&visibility, &PanelVisibilityState::isVisibleChanged, content,
                     [content](bool visible) { content->setProperty(property, visible); });
}

} // namespace tavrilune
