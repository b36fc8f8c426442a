#include "app/panels/design/ControlStyle.h"

#include <algorithm>

#include <QColor>
#include <QFontMetricsF>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/theme/SettingsControlStyles.h"
#include "core/theme/ThemeCatalog.h"

namespace tavrilune {

namespace {

DesignFontWeight weightNamed(const QString& name) {
    if (name == QLatin1String("regular")) {
        return DesignFontWeight::regular;
    }
    if (name == QLatin1String("semibold")) {
        return DesignFontWeight::semibold;
    }
    if (name == QLatin1String("bold")) {
        return DesignFontWeight::bold;
    }
    return DesignFontWeight::medium;
}

QFont::Weight qtWeight(const QString& name) {
    switch (weightNamed(name)) {
    case DesignFontWeight::regular: return QFont::Normal;
    case DesignFontWeight::medium: return QFont::Medium;
    case DesignFontWeight::semibold: return QFont::DemiBold;
    case DesignFontWeight::bold:
    case DesignFontWeight::black: break;
    }
    return QFont::Bold;
}

QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

const ThemeDefinition& catalogueTheme(const QString& themeId) {
    const auto theme = fromRawValue<AppTheme>(themeId.toStdString());
    return theme ? ThemeCatalog::definition(*theme) : PanelTheme::current();
}

} // namespace

ControlStyle::ControlStyle(QObject* parent) : QObject(parent) {
    connect(&PanelThemeController::shared(), &PanelThemeController::revisionChanged, this, &ControlStyle::changed);
}

QFont ControlStyle::kitFont(double size, const QString& weight) const {
    QFont font =
        PanelDesign::font(SettingsControlStyles::kitTextFont(size, PanelTheme::current().recipe, weightNamed(weight)));
    // The kit asks its weight of the named face too, where PanelDesign keeps a named
    // face at its own weight.
    if (PanelTheme::current().recipe.buttonChrome == ThemeButtonChrome::brutal) {
        font.setWeight(qtWeight(weight));
    }
    return font;
}

QFont ControlStyle::systemFont(double size, const QString& weight, const QString& design) const {
    const DesignFontDesign face = design == QLatin1String("monospaced") ? DesignFontDesign::monospaced
                                  : design == QLatin1String("rounded")  ? DesignFontDesign::rounded
                                                                        : DesignFontDesign::standard;
    return PanelDesign::font({std::nullopt, size, weightNamed(weight), face, false});
}

QFont ControlStyle::monospacedFont(double size, const QString& weight) const {
    return PanelDesign::font({std::nullopt, size, weightNamed(weight), DesignFontDesign::monospaced, false});
}

QFont ControlStyle::themeOptionTitleFont(const QString& themeId) const {
    return PanelDesign::font(SettingsControlStyles::themeOptionTitleFont(catalogueTheme(themeId).recipe.typography));
}

double ControlStyle::innerCorner(double inset) const {
    return SettingsControlStyles::innerCorner(PanelTheme::current().recipe.metrics, inset);
}

int ControlStyle::themePickerColumns(double width) const {
    return SettingsControlStyles::themePickerColumnCount(width);
}

double ControlStyle::themePickerColumnWidth(double width) const {
    return SettingsControlStyles::themePickerColumnWidth(width);
}

QStringList ControlStyle::themeIds() const {
    QStringList ids;
    for (const ThemeDefinition& definition : ThemeCatalog::all()) {
        ids.append(latin1(rawValue(definition.id)));
    }
    return ids;
}

QVariantMap ControlStyle::themePreview(const QString& themeId) const {
    const ThemeDefinition& definition = catalogueTheme(themeId);
    const ThemePalette& palette = definition.palette;
    using PanelDesign::toQColor;
    return {
        {QStringLiteral("id"), latin1(rawValue(definition.id))},
        {QStringLiteral("name"), QString::fromStdString(definition.name)},
        {QStringLiteral("accent"), toQColor(palette.accent)},
        {QStringLiteral("accentSecondary"), toQColor(palette.accentSecondary)},
        {QStringLiteral("accentForeground"), toQColor(palette.accentForeground)},
        {QStringLiteral("bgHighlight"), toQColor(palette.bgHighlight)},
        {QStringLiteral("textPrimary"), toQColor(palette.textPrimary)},
        {QStringLiteral("textDim"), toQColor(palette.textDim)},
        {QStringLiteral("border"), toQColor(palette.border)},
        {QStringLiteral("buttonChrome"), latin1(rawValue(definition.recipe.buttonChrome))},
        {QStringLiteral("controlCorner"), definition.recipe.metrics.controlCorner},
        {QStringLiteral("cardCorner"), definition.recipe.metrics.cardCorner},
    };
}

int ControlStyle::selectedIndex(const QVariantList& values, const QVariant& selection) const {
    if (!selection.isValid() || selection.isNull()) {
        return -1;
    }
    for (qsizetype index = 0; index < values.size(); ++index) {
        if (values.at(index) == selection) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

QString ControlStyle::menuChipAccessibleName(const QString& label, const QString& title) const {
    return QString::fromStdString(
        SettingsControlStyles::menuChipAccessibilityLabel(label.toStdString(), title.toStdString()));
}

namespace {

const QString& clauseEnds() {
    static const QString ends = QStringLiteral("，。；、！？,;!?");
    return ends;
}

// One clause held together: U+2060 WORD JOINER forbids a line break on either side of
// it and draws nothing. Qt breaks at an ordinary space whatever stands beside it, so a
// space inside a clause becomes a no-break space; one after a clause's end stays where
// a line may break.
QString joinedClause(const QString& clause) {
    constexpr char16_t kJoiner = u'\u2060';
    constexpr char16_t kNoBreakSpace = u'\u00a0';
    QString joined;
    joined.reserve(clause.size() * 2);
    for (qsizetype index = 0; index < clause.size(); ++index) {
        const QChar character = clause.at(index);
        const bool breakable = clauseEnds().contains(character) || (character == QLatin1Char(' ') && index > 0 &&
                                                                    clauseEnds().contains(clause.at(index - 1)));
        joined.append(character == QLatin1Char(' ') && !breakable ? QChar(kNoBreakSpace) : character);
        const bool last = index + 1 == clause.size();
        // A pair of UTF-16 halves stays whole.
        if (last || breakable || character.isHighSurrogate()) {
            continue;
        }
        joined.append(QChar(kJoiner));
    }
    return joined;
}

} // namespace

QString ControlStyle::keepingPhrases(const QString& text) const { return keepingPhrases(text, QFont(), 0); }

QString ControlStyle::keepingPhrases(const QString& text, const QFont& font, double width) const {
    const QFontMetricsF metrics(font);
    QString result;
    result.reserve(text.size() * 2);
    qsizetype start = 0;
    while (start < text.size()) {
        // A clause runs to its closing punctuation and the space after it.
        qsizetype end = start;
        while (end < text.size() && !clauseEnds().contains(text.at(end))) {
            ++end;
        }
        end = std::min(end + 1, text.size());
        if (end < text.size() && text.at(end) == QLatin1Char(' ')) {
            ++end;
        }
        const QString clause = text.mid(start, end - start);
        const bool overflows = width > 0 && metrics.horizontalAdvance(clause) > width;
        result += overflows ? clause : joinedClause(clause);
        start = end;
    }
    return result;
}

} // namespace tavrilune
