#include <gtest/gtest.h>

#include "app/panels/history/FolderPopoverWindow.h"

namespace tavrilune {
namespace {

using Edge = FolderPopoverArrowEdge;

TEST(DropdownFlyoutPlacementTests, AFlyoutStandsBesideTheItemCentredAndFlipsWhenTheSideHasNoRoom) {
    const QRectF visible(0, 24, 1920, 1056);
    const QSizeF size(380, 300);
    struct Case {
        const char* name;
        QRectF item;
        Edge asked;
        QRectF frame;
        Edge edge;
        double arrowY;
    };
    const Case cases[] = {
        {"trailing", QRectF(400, 500, 148, 40), Edge::trailing, QRectF(548, 370, 380, 300), Edge::trailing, 150},
        {"no room on the right", QRectF(1700, 500, 148, 40), Edge::trailing, QRectF(1320, 370, 380, 300), Edge::leading,
         150},
        {"no room on the left either: clamped", QRectF(100, 500, 1700, 40), Edge::trailing, QRectF(0, 370, 380, 300),
         Edge::leading, 150},
        {"near the top: held inside, the arrow still on the item", QRectF(400, 40, 148, 40), Edge::trailing,
         QRectF(548, 24, 380, 300), Edge::trailing, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderPopoverPlacement placement = folderPopoverPlacement(c.item, size, c.asked, visible);
        EXPECT_EQ(placement.frame, c.frame);
        EXPECT_EQ(placement.edge, c.edge);
        EXPECT_EQ(placement.arrowY, c.arrowY);
    }
}

} // namespace
} // namespace tavrilune
