#include "app/panels/design/PanelDesign.h"

#include <map>

#include <QFontDatabase>

#include "app/panels/design/PanelTheme.h"

namespace tavrilune::PanelDesign {

namespace {

const QString kTextFamily = QStringLiteral("Noto Sans CJK SC");
const QString kMonospacedFamily = QStringLiteral("Noto Sans Mono CJK SC");

struct Substitute {
    QString family;
    bool bold;
};

// Fonts of another desktop that the themes ask for by name.
const std::map<QString, Substitute>& substitutes() {
    static const std::map<QString, Substitute> table = {
        {QStringLiteral("Impact"), {QStringLiteral("DejaVu Sans Condensed"), true}},
        {QStringLiteral("Menlo"), {QStringLiteral("DejaVu Sans Mono"), false}},
        {QStringLiteral("Menlo-Bold"), {QStringLiteral("DejaVu Sans Mono"), true}},
    };
    return table;
}

QFont::Weight qtWeight(DesignFontWeight weight) {
    switch (weight) {
    case DesignFontWeight::regular:
        return QFont::Normal;
    case DesignFontWeight::medium:
        return QFont::Medium;
    case DesignFontWeight::semibold:
        return QFont::DemiBold;
    case DesignFontWeight::bold:
        return QFont::Bold;
    case DesignFontWeight::black:
        break;
    }
    return QFont::Black;
}

QFont designFont(DesignFontRole role) {
    return font(PanelDesignStyles::font(role, PanelTheme::current().recipe));
}

} // namespace

QString resolvedFamily(const QString& requestedFamily) {
    // Resolved once per name: the font database does not change while the program runs.
    static std::map<QString, QString> resolved;
    const auto found = resolved.find(requestedFamily);
    if (found != resolved.end()) return found->second;
    QString family = requestedFamily;
    const auto substitute = substitutes().find(requestedFamily);
    if (substitute != substitutes().end() && !QFontDatabase::hasFamily(requestedFamily)) {
        family = substitute->second.family;
    }
    resolved.emplace(requestedFamily, family);
    return family;
}

QFont font(const DesignFontSpec& spec) {
    QFont result;
    if (spec.namedFont) {
        const QString name = QString::fromStdString(*spec.namedFont);
        const auto substitute = substitutes().find(name);
        const bool bold = substitute != substitutes().end() && substitute->second.bold;
        result.setFamilies({resolvedFamily(name), kTextFamily});
        result.setWeight(bold ? QFont::Bold : QFont::Normal);
    } else {
        // No rounded face with Chinese glyphs exists here, so the rounded design uses
        // the plain text face.
        const bool mono = spec.design == DesignFontDesign::monospaced;
        result.setFamilies(mono ? QStringList{kMonospacedFamily, kTextFamily} : QStringList{kTextFamily});
        result.setWeight(qtWeight(spec.weight));
        result.setItalic(spec.italic);
    }
    result.setPixelSize(qRound(spec.size));
    return result;
}

QFont sectionTitleFont() {
    return designFont(DesignFontRole::sectionTitle);
}

QFont labelFont() {
    return designFont(DesignFontRole::label);
}

QFont pageTitleFont() {
    return designFont(DesignFontRole::pageTitle);
}

QFont brandFont() {
    return designFont(DesignFontRole::brand);
}

QColor toQColor(const ThemeColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
}

QLinearGradient gradient(const LinearGradientSpec& spec, const QRectF& rect) {
    QLinearGradient result(rect.left() + spec.start.x * rect.width(), rect.top() + spec.start.y * rect.height(),
                           rect.left() + spec.end.x * rect.width(), rect.top() + spec.end.y * rect.height());
    for (const GradientStop& stop : spec.stops) result.setColorAt(stop.location, toQColor(stop.color));
    return result;
}

} // namespace tavrilune::PanelDesign
