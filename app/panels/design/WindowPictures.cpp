#include "app/panels/design/WindowPictures.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>

#include "app/panels/design/ChromeItems.h"

namespace tavrilune::WindowPictures {

namespace {

// What a window has given up, from its first showing until it is destroyed.
struct WindowState {
    bool shownSinceGivenUp = false;
    // Layers turned off with their pictures, turned on again as the window shows.
    std::vector<QPointer<QObject>> layers;
};

std::unordered_map<const QQuickWindow*, WindowState>& states() {
    static std::unordered_map<const QQuickWindow*, WindowState> windows;
    return windows;
}

// A piece whose whole content is a picture it keeps in its node.
bool holdsPicture(QQuickItem* item) {
    return item->flags().testFlag(QQuickItem::ItemHasContents) &&
           (qobject_cast<QQuickPaintedItem*>(item) != nullptr || qobject_cast<ChromeShadow*>(item) != nullptr);
}

// The layer an item is drawn through (`layer.enabled`): the picture of the whole item,
// shown by an effect source item beside it. Only an item that has a layer is asked for
// it, since asking makes one.
QObject* activeLayer(QQuickItem* item) {
    if (!item->inherits("QQuickShaderEffectSource")) {
        return nullptr;
    }
    auto* source = item->property("sourceItem").value<QQuickItem*>();
    auto* layer = source != nullptr ? source->property("layer").value<QObject*>() : nullptr;
    return layer != nullptr && layer->property("enabled").toBool() ? layer : nullptr;
}

// A painted item repaints only when asked through its own update; the item's plain one
// would give it a new node left blank.
void repaint(QQuickItem* item) {
    if (auto* painted = qobject_cast<QQuickPaintedItem*>(item)) {
        painted->update();
    } else {
        item->update();
    }
}

template <typename Visit>
void forEachItem(QQuickItem* item, const Visit& visit) {
    visit(item);
    for (QQuickItem* child : item->childItems()) {
        forEachItem(child, visit);
    }
}

} // namespace

void giveUp(QQuickWindow& window) {
    const auto found = states().find(&window);
    if (window.isVisible() || found == states().end() || !found->second.shownSinceGivenUp ||
        window.contentItem() == nullptr) {
        return;
    }
    WindowState& state = found->second;
    state.shownSinceGivenUp = false;
    // Qt deletes the node of an item that no longer has contents at the window's next
    // sync, which a hidden window reaches only through a grab. The flag comes back at
    // once, so that the pieces may ask to repaint while hidden; nothing syncs until the
    // window shows. A layer holds a picture of its whole item and would keep showing the
    // pieces as they were: it goes until the window shows.
    std::vector<QPointer<QQuickItem>> pieces;
    std::vector<QObject*> layers;
    forEachItem(window.contentItem(), [&](QQuickItem* item) {
        if (holdsPicture(item)) {
            pieces.emplace_back(item);
        } else if (QObject* layer = activeLayer(item)) {
            layers.push_back(layer);
        }
    });
    for (QObject* layer : layers) {
        layer->setProperty("enabled", false);
        state.layers.emplace_back(layer);
    }
    // A grab lays the window out before it syncs: a view that had fallen behind its
    // model makes its new delegates then, and that sync paints them. Theirs go in a
    // further round.
    std::size_t givenUp = 0;
    for (int round = 0; round < 3 && givenUp < pieces.size(); ++round) {
        for (std::size_t index = givenUp; index < pieces.size(); ++index) {
            if (QQuickItem* piece = pieces[index]) {
                repaint(piece);
                piece->setFlag(QQuickItem::ItemHasContents, false);
            }
        }
        givenUp = pieces.size();
        (void)window.grabWindow();
        forEachItem(window.contentItem(), [&](QQuickItem* item) {
            if (holdsPicture(item)) {
                pieces.emplace_back(item);
            }
        });
    }
    for (const QPointer<QQuickItem>& piece : pieces) {
        if (piece) {
            piece->setFlag(QQuickItem::ItemHasContents, true);
        }
    }
}

void willShow(QQuickWindow& window) {
    auto [found, added] = states().try_emplace(&window);
    if (added) {
        QObject::connect(&window, &QObject::destroyed, [key = &window] { states().erase(key); });
    }
    WindowState& state = found->second;
    if (!state.shownSinceGivenUp && !added && window.contentItem() != nullptr) {
        forEachItem(window.contentItem(), [](QQuickItem* item) {
            if (holdsPicture(item)) {
                repaint(item);
            }
        });
        for (const QPointer<QObject>& layer : std::exchange(state.layers, {})) {
            if (layer) {
                layer->setProperty("enabled", true);
            }
        }
    }
    state.shownSinceGivenUp = true;
}

} // namespace tavrilune::WindowPictures
