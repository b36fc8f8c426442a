#pragma once

#include <QObject>

namespace tavrilune {

// Whether a panel is on screen, owned by its panel controller and handed to every view
// of the panel, so that views inside a hidden panel can stop their work. Starts hidden.
class PanelVisibilityState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible WRITE setVisible NOTIFY isVisibleChanged FINAL)

public:
    explicit PanelVisibilityState(QObject* parent = nullptr);

    bool isVisible() const { return isVisible_; }
    void setVisible(bool visible);

Q_SIGNALS:
    void isVisibleChanged(bool isVisible);

private:
    bool isVisible_ = false;
};

} // namespace tavrilune
