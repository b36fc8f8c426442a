#pragma once

#include <utility>

#include <QFont>
#include <QPainter>
#include <QRasterWindow>
#include <QTextLayout>

namespace tavrilune::testing {

// Black text on white in a frameless window: two lines in 28 px Noto Sans CJK, with the
// columns of their characters on the screen once the window is where the window manager
// put it.
class TwoLineWindow final : public QRasterWindow {
public:
    static constexpr QRect requested{200, 160, 460, 130};
    static constexpr int left = 24;
    static constexpr int baselines[2] = {50, 100};
    inline static const QString lines[2] = {QStringLiteral("Quarterly report 2026"),
                                            QStringLiteral("截图文字识别测试")};

    TwoLineWindow() {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(requested);
    }

    static QFont font() {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(28);
        return font;
    }

    // The columns (root pixels) of character `index` of line `line`.
    std::pair<double, double> columns(int line, int index) const {
        QTextLayout layout(lines[line], font());
        layout.beginLayout();
        const QTextLine laid = layout.createLine();
        layout.endLayout();
        return {x() + left + laid.cursorToX(index), x() + left + laid.cursorToX(index + 1)};
    }
    // The middle row (root pixels) of line `line`.
    int middle(int line) const { return y() + baselines[line] - 10; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(font());
        for (int line = 0; line < 2; ++line) {
            painter.drawText(left, baselines[line], lines[line]);
        }
    }
};

} // namespace tavrilune::testing
