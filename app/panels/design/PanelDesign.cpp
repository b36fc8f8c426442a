#include "app/panels/design/PanelDesign.h"

#include <map>

#include <QFontDatabase>

#include "app/panels/design/PanelTheme.h"

namespace tavrilune::PanelDesign {

namespace {

const QString kTextFamily = QStringLiteral("Noto Sans CJK SC");
const QString kMonospacedFamily = QStringLiteral("Noto Sans Mono CJK SC");

// A font asked for by its PostScript-style name, as family and weight.
struct Face {
    QString family;
    bool bold;
};

Face face(const QString& name) {
    if (name == QLatin1String("Menlo-Bold")) {
        return {QStringLiteral("Menlo"), true};
    }
    return {name, false};
}

// Families of another desktop that the themes ask for, with the face that stands in
// for them here; Impact's heavy strokes need the bold weight of the condensed face.
const std::map<QString, Face>& substitutes() {
    static const std::map<QString, Face> table = {
        {QStringLiteral("Impact"), {QStringLiteral("DejaVu Sans Condensed"), true}},
        {QStringLiteral("Menlo"), {QStringLiteral("DejaVu Sans Mono"), false}},
    };
    return table;
}

// The face a requested family is drawn with on this desktop, decided once per family
// because the font database does not change while the program runs.
const Face& resolvedFace(const QString& family) {
    static std::map<QString, Face> resolved;
    const auto found = resolved.find(family);
    if (found != resolved.end()) {
        return found->second;
    }
    Face result{family, false};
    const auto substitute = substitutes().find(family);
    if (substitute != substitutes().end() && !QFontDatabase::hasFamily(family)) {
        result = substitute->second;
    }
    return resolved.emplace(family, result).first->second;
}

QFont::Weight qtWeight(DesignFontWeight weight) {
    switch (weight) {
    case DesignFontWeight::regular: return QFont::Normal;
    case DesignFontWeight::medium: return QFont::Medium;
    case DesignFontWeight::semibold: return QFont::DemiBold;
    case DesignFontWeight::bold: return QFont::Bold;
    case DesignFontWeight::black: break;
    }
    return QFont::Black;
}

QFont designFont(DesignFontRole role) { return font(PanelDesignStyles::font(role, PanelTheme::current().recipe)); }

} // namespace

QString resolvedFamily(const QString& requestedFamily) { return resolvedFace(face(requestedFamily).family).family; }

QFont font(const DesignFont& request) {
    QFont result;
    if (request.namedFont) {
        const Face requested = face(QString::fromStdString(*request.namedFont));
        const Face& drawn = resolvedFace(requested.family);
        result.setFamilies({drawn.family, kTextFamily});
        result.setWeight(requested.bold || drawn.bold ? QFont::Bold : QFont::Normal);
    } else {
        // No rounded face with Chinese glyphs exists here, so the rounded design uses
        // the plain text face.
        const bool mono = request.design == DesignFontDesign::monospaced;
        result.setFamilies(mono ? QStringList{kMonospacedFamily, kTextFamily} : QStringList{kTextFamily});
        result.setWeight(qtWeight(request.weight));
        result.setItalic(request.italic);
    }
    result.setPixelSize(qRound(request.size));
    return result;
}

QFont sectionTitleFont() { return designFont(DesignFontRole::sectionTitle); }

QFont labelFont() { return designFont(DesignFontRole::label); }

QFont pageTitleFont() { return designFont(DesignFontRole::pageTitle); }

QFont brandFont() { return designFont(DesignFontRole::brand); }

QFont hintFont() { return designFont(DesignFontRole::hint); }

QColor toQColor(const ThemeColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
}

QLinearGradient gradient(const GradientFill& fill, const QRectF& rect) {
    QLinearGradient result(rect.left() + fill.start.x * rect.width(), rect.top() + fill.start.y * rect.height(),
                           rect.left() + fill.end.x * rect.width(), rect.top() + fill.end.y * rect.height());
    for (const GradientStop& stop : fill.stops) {
        result.setColorAt(stop.location, toQColor(stop.color));
    }
    return result;
}

} // namespace tavrilune::PanelDesign
