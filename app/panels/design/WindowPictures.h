#pragma once

class QQuickWindow;

// The pictures a panel's painted pieces hold stay with their window while it is hidden:
// each piece's pixels, twice over in Qt's software scene graph, and each layer's picture.
// When the program has been left alone a hidden window gives them up, and its pieces
// paint again as it next shows. Main thread only.
namespace tavrilune::WindowPictures {

// Drops the pictures of a hidden window's painted pieces, if it has shown since it last
// gave them up.
void giveUp(QQuickWindow& window);
// As the window is about to show: its pieces that gave up their pictures paint again.
void willShow(QQuickWindow& window);

} // namespace tavrilune::WindowPictures
