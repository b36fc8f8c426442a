// scrolling_page_window: an X client for the scrolling-capture tests. It shows a seeded
// 800 × 6000 page in a scroll area (60 rows a wheel notch) above a fixed status bar, placed
// at the root's top-left corner without the window manager, and prints
// "ready <viewport height> <bar height>" once it is on screen. Commands, one a line:
//
//   jump ROWS   moves the scroll bar to ROWS, then prints "done jump ROWS"
//   quit
//
//   scrolling_page_window --seed SEED --viewport-height ROWS [--managed]
//
// --managed leaves the window to the window manager (still frameless, at the corner), so
// that windows mapped later, such as a full-screen overlay, stack above it.

#include <cstdio>
#include <iostream>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/x11/helper/ScrollingPageImage.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::uint32_t seed = 1;
    int viewportHeight = 480;
    bool managed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--managed") {
            managed = true;
        } else if (option == "--seed" && i + 1 < argc) {
            seed = static_cast<std::uint32_t>(std::stoul(argv[++i]));
        } else if (option == "--viewport-height" && i + 1 < argc) {
            viewportHeight = std::stoi(argv[++i]);
        }
    }
    constexpr int kWidth = 800;
    constexpr int kBarHeight = 40;
    QApplication::setWheelScrollLines(1);

    QWidget window(nullptr,
                   managed ? Qt::FramelessWindowHint : Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* area = new QScrollArea(&window);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedSize(kWidth, viewportHeight);
    auto* page = new QLabel;
    page->setPixmap(QPixmap::fromImage(tavrilune::testing::scrollingPage(kWidth, 6000, seed)));
    page->setFixedSize(kWidth, 6000);
    area->setWidget(page);
    area->verticalScrollBar()->setSingleStep(60);
    layout->addWidget(area);
    auto* bar = new QLabel(QStringLiteral("  第 3 行 · 共 6000 行 · 状态栏"));
    bar->setFixedSize(kWidth, kBarHeight);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(40, 44, 52));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    bar->setPalette(palette);
    layout->addWidget(bar);
    window.setWindowTitle(QStringLiteral("scrolling_page_window"));
    window.setFixedSize(kWidth, viewportHeight + kBarHeight);
    window.move(0, 0);
    window.show();

    QTimer::singleShot(300, [&] {
        std::printf("ready %d %d\n", viewportHeight, kBarHeight);
        std::fflush(stdout);
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            QApplication::quit();
            return;
        }
        if (line.rfind("jump ", 0) == 0) {
            area->verticalScrollBar()->setValue(std::stoi(line.substr(5)));
            window.repaint();
            std::printf("done %s\n", line.c_str());
            std::fflush(stdout);
        }
    });
    return QApplication::exec();
}
