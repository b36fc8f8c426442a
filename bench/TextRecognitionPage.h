#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include "bench/OffscreenApplication.h"

namespace tavrilune::bench {

// A dense 1920 × 1080 screen of text: 40 lines of mixed Chinese and English at 15 and
// 16 px, black on white.
inline const QImage& textScreen() {
    static const QImage image = [] {
        ensureOffscreenApplication();
        QImage drawn(1920, 1080, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        painter.setPen(Qt::black);
        const QString samples[] = {
            QStringLiteral("截图文字识别 OCR 2024 版本更新说明"),
            QStringLiteral("Hello 世界, the quick brown fox jumps over the lazy dog"),
            QStringLiteral("剪贴板历史记录支持搜索和收藏 Clipboard history"),
            QStringLiteral("Settings 设置 快捷键 Ctrl+Shift+V 粘贴纯文本"),
            QStringLiteral("The recognizer runs on a worker thread 后台线程"),
        };
        for (int line = 0; line < 40; ++line) {
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setPixelSize(line % 2 == 0 ? 16 : 15);
            painter.setFont(font);
            QString text;
            for (int piece = 0; piece < 3; ++piece) {
                text += samples[(line + piece) % 5] + QStringLiteral("  ");
            }
            painter.drawText(30, 34 + line * 26, text + QString::number(line));
        }
        return drawn;
    }();
    return image;
}

// Six lines of it, as a selection handed to text recognition usually holds.
inline QImage textCrop() { return textScreen().copy(0, 0, 700, 180); }

} // namespace tavrilune::bench
