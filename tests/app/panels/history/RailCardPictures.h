#pragma once

// The cards of a history rail checked against the records the list holds at their
// places: what each card's items say, and what its pixels show next to a card of the
// same record drawn anew in a window of its own.

#include <cstdlib>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "app/panels/history/HistoryItemListModel.h"
#include "app/panels/history/HistoryPanelViewModel.h"

namespace tavrilune::testing {

// The first item below `root` of that name.
inline QQuickItem* namedItem(QQuickItem& root, const char* objectName) {
    for (QQuickItem* child : root.childItems()) {
        if (child->objectName() == QLatin1String(objectName)) {
            return child;
        }
        if (QQuickItem* found = namedItem(*child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

// What the list holds at a place, as a card of it is drawn from.
struct HeldCard {
    int index = -1;
    QString key;
    QString itemCase;
    QVariantMap card;
    QVariant checkState;
    QVariant groupColors;
    bool isSelected = false;
    bool isFolderOpen = false;
};

inline HeldCard heldCard(HistoryPanelViewModel& model, int index) {
    const QModelIndex at = model.itemList()->index(index);
    HeldCard held;
    held.index = index;
    held.key = at.data(HistoryItemListModel::keyRole).toString();
    held.itemCase = at.data(HistoryItemListModel::itemCaseRole).toString();
    held.card = at.data(HistoryItemListModel::cardRole).toMap();
    held.checkState = at.data(HistoryItemListModel::checkStateRole);
    held.groupColors = at.data(HistoryItemListModel::groupColorsRole);
    held.isSelected = held.key == model.selectedKey();
    held.isFolderOpen = held.itemCase == QLatin1String("group") && held.key == model.openFolderKey();
    return held;
}

// A card delegate of the rail the user can see, and where its card lies in its window.
struct RailSlot {
    int index = -1;
    QQuickItem* slot = nullptr;
    QQuickItem* card = nullptr;
    QRect inWindow;
};

// The delegates whose cards lie wholly inside the rail's view, left to right.
inline std::vector<RailSlot> visibleSlots(QQuickItem& list) {
    std::vector<RailSlot> slots;
    const QRectF view(list.mapToScene(QPointF(0, 0)), list.size());
    const int count = list.property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem* slot = nullptr;
        QMetaObject::invokeMethod(&list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, slot), Q_ARG(int, index));
        QQuickItem* card = slot != nullptr ? namedItem(*slot, "historyCard") : nullptr;
        if (card == nullptr || !slot->isVisible()) {
            continue;
        }
        const QRectF rect(card->mapToScene(QPointF(0, 0)), card->size());
        if (view.contains(rect)) {
            slots.push_back({index, slot, card, rect.toAlignedRect()});
        }
    }
    return slots;
}

// One card drawn anew for every request, alone in a window that takes no focus and lies
// off the screen.
class FreshCard {
public:
    explicit FreshCard(QQmlEngine& engine) {
        window_.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::BypassWindowManagerHint);
        window_.setGeometry(-600, -600, 216, 216);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Tavrilune.Design
import Tavrilune.History

Rectangle {
    width: 216; height: 216
    color: Theme.bgBase
    HistoryCard { objectName: "freshCard"; x: 20; y: 20; width: 176; height: 176 }
}
)",
                          QUrl(QStringLiteral("qrc:/tests/FreshCard.qml")));
        root_.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(root_) << component.errorString().toStdString();
        if (root_) {
            root_->setParentItem(window_.contentItem());
            card_ = namedItem(*root_, "freshCard");
        }
        window_.show();
    }

    QImage draw(const HeldCard& held) {
        if (card_ == nullptr) {
            return {};
        }
        card_->setProperty("card", held.card);
        card_->setProperty("itemCase", held.itemCase);
        card_->setProperty("isSelected", held.isSelected);
        card_->setProperty("groupColors", held.groupColors.isValid() ? held.groupColors : QVariantList());
        card_->setProperty("checkState", held.checkState);
        card_->setProperty("isFolderOpen", held.isFolderOpen);
        // A picture the rail decoded comes from the shared cache, on the next turn.
        QCoreApplication::processEvents();
        return window_.grabWindow().copy(20, 20, 176, 176);
    }

private:
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
    QQuickItem* card_ = nullptr;
};

// The share of a card's pixels that differ between two pictures of it, its edges left
// out: the border, the accent rail and the shadow there follow the pointer and what lies
// behind the card, not its record.
inline double insideDifference(const QImage& shown, const QImage& fresh) {
    constexpr int edge = 12;
    if (shown.size() != fresh.size() || shown.width() <= 2 * edge || shown.height() <= 2 * edge) {
        return 1;
    }
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = fresh.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    int counted = 0;
    for (int y = edge; y < a.height() - edge; ++y) {
        for (int x = edge; x < a.width() - edge; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int delta =
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            differing += delta > 24 ? 1 : 0;
            ++counted;
        }
    }
    return static_cast<double>(differing) / counted;
}

} // namespace tavrilune::testing
