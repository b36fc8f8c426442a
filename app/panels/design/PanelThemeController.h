#pragma once

#include <cstdint>

#include <QObject>
#include <QString>

#include "app/platform/ThemeApplier.h"

namespace tavrilune {

class SystemAccessibility;

// Tells every themed view that the theme in force changed. Views watch `revision`,
// which grows by one (wrapping) on every application, and then read PanelTheme.
// It also carries the desktop's accessibility wishes that every themed view obeys.
// One shared instance lives on the main thread for the whole process.
class PanelThemeController final : public QObject, public ThemeApplier {
    Q_OBJECT
    Q_PROPERTY(QString theme READ themeName NOTIFY themeChanged FINAL)
    Q_PROPERTY(quint64 revision READ revision NOTIFY revisionChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY accessibilityChanged FINAL)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY accessibilityChanged FINAL)

public:
    // Created on first use, with the theme PanelTheme holds at that moment.
    static PanelThemeController& shared();

    explicit PanelThemeController(std::uint64_t initialRevision = 0, QObject* parent = nullptr);

    AppTheme theme() const { return theme_; }
    QString themeName() const;
    std::uint64_t revision() const { return revision_; }
    bool reduceMotion() const { return reduceMotion_; }
    bool reduceTransparency() const { return reduceTransparency_; }

    // PanelTheme::apply, then the published theme, then the revision, in that order.
    void applyTheme(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity) override;

    // Takes the desktop's current wishes; views redraw when they differ.
    void readAccessibility(const SystemAccessibility& accessibility);

Q_SIGNALS:
    void themeChanged();
    void revisionChanged();
    void accessibilityChanged();

private:
    AppTheme theme_;
    std::uint64_t revision_;
    bool reduceMotion_ = false;
    bool reduceTransparency_ = false;
};

} // namespace tavrilune
