#include "app/panels/history/HistoryCardStyle.h"

#include <vector>

#include <QColor>

#include "app/panels/design/PanelDesign.h"
#include "core/history/ClipboardGroupColors.h"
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
    return {{QStringLiteral("bars"), bars},
            {QStringLiteral("overflowText"), QString::fromStdString(stripe.overflowText)}};
}

QVariantList HistoryCardStyle::folderSwatches() const {
    QVariantList swatches;
    for (std::size_t index = 0; index < ClipboardGroupColors::all().size(); ++index) {
        const std::string_view name = ClipboardGroupColors::names()[index];
        swatches.append(
            QVariantMap{{QStringLiteral("color"), PanelDesign::toQColor(ClipboardGroupColors::all()[index])},
                        {QStringLiteral("name"), QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))}});
    }
    return swatches;
}

} // namespace tavrilune
