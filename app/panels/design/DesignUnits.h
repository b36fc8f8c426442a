#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The layout numbers the panels share, as QML reads them (the singleton `Units`): the
// spacing scale between neighbours, the height of a one-line field or chip, and the
// thickness of a divider. They are the same in every theme; what a theme changes lives
// on `Theme`.
class DesignUnits : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Units)
    QML_SINGLETON

    Q_PROPERTY(double spacingXXS READ spacingXXS CONSTANT FINAL)
    Q_PROPERTY(double spacingXS READ spacingXS CONSTANT FINAL)
    Q_PROPERTY(double spacingS READ spacingS CONSTANT FINAL)
    Q_PROPERTY(double spacingM READ spacingM CONSTANT FINAL)
    Q_PROPERTY(double spacingL READ spacingL CONSTANT FINAL)
    Q_PROPERTY(double spacingXL READ spacingXL CONSTANT FINAL)
    Q_PROPERTY(double fieldHeight READ fieldHeight CONSTANT FINAL)
    Q_PROPERTY(double dividerThickness READ dividerThickness CONSTANT FINAL)

public:
    explicit DesignUnits(QObject* parent = nullptr) : QObject(parent) {}

    static constexpr double spacingXXS() { return 2; }
    static constexpr double spacingXS() { return 4; }
    static constexpr double spacingS() { return 6; }
    static constexpr double spacingM() { return 8; }
    static constexpr double spacingL() { return 10; }
    static constexpr double spacingXL() { return 12; }
    static constexpr double fieldHeight() { return 28; }
    static constexpr double dividerThickness() { return 1; }
};

} // namespace tavrilune
