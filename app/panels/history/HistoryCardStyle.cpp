#include "app/panels/history/HistoryCardStyle.h"

#include <vector>

#include <QColor>

#include "app/panels/design/PanelDesign.h"
#include "core/history/HistoryCardPresentation.h"

namespace tavrilune {

HistoryCardStyle::HistoryCardStyle(QObject* parent) : QObject(parent) {}

QVariantMap HistoryCardStyle::stripe(const QVariantList& colorIndexes) const {
    std::vector<std::int64_t> indexes;
    indexes.reserve(static_cast<std::size_t>(colorIndexes.size()));
    for (const QVariant& index : colorIndexes) {
        indexes.push_back(index.toLongLong());
    }
    const HistoryCardPresentation::MembershipStripe stripe = HistoryCardPresentation::membershipStripe(indexes);
    QVariantList bars;
    for (const ThemeColor& color : stripe.bars) {
        bars.append(PanelDesign::toQColor(color));
    }
    return {{QStringLiteral("bars"), bars}, {QStringLiteral("overflowText"), QString::fromStdString(stripe.overflowText)}};
}

} // namespace tavrilune
