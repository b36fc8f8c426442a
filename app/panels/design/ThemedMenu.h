#pragma once

#include <memory>

#include <QIcon>
#include <QImage>

class QMenu;
class QPalette;
class QStyle;
class QWidget;

namespace tavrilune {

// The one look of the program's pop-up menus (records, pins, recognised text, choice
// chips): every item the same height and padding whether or not it has an icon, and
// icons drawn in the colour of the item's text.
namespace ThemedMenu {

// Item height and the space left and right of an item's content, in points.
inline constexpr int kItemHeight = 28;
inline constexpr int kItemPadding = 8;
inline constexpr int kIconPoints = 16;

// A new empty menu in that look; `parent` only owns it.
std::unique_ptr<QMenu> create(QWidget* parent = nullptr);

// The style that gives the look; one for the program, alive as long as the application.
QStyle& style();

enum class IconRole {
    // The item's text colour; the highlighted text colour under the pointer.
    text,
    // A destructive item's: the palette's danger colour until highlighted.
    danger,
};

// A template image (black, the glyph in its alpha) as an icon in the menu's colours for
// the normal, highlighted and disabled item.
QIcon icon(const QImage& templateImage, const QPalette& palette, IconRole role = IconRole::text);

} // namespace ThemedMenu

} // namespace tavrilune
