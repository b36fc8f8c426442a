#pragma once

class QQuickItem;

namespace tavrilune {

class PanelVisibilityState;

// Content that declares `isPanelVisible` learns, now and on every change, whether its
// panel is on screen; other content is left alone.
void bindPanelVisibility(PanelVisibilityState& visibility, QQuickItem* content);

} // namespace tavrilune
