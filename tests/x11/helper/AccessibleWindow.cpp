// accessible_window: a Qt Widgets program whose accessibility tree the element tests
// read. It shows a button, a line edit, a plain-text edit and a list of 30 items, all of
// them on screen, prints "ready <pid>" once the window is up, then obeys one command per
// line on standard input:
//
//   rects   prints "<name> <x> <y> <width> <height>" in Qt's global coordinates for
//           button, lineEdit, plainText, list and item25 (the list's 26th item), then
//           "empty <x> <y>", a point of the window that no widget covers, and "done rects"
//   quit
//
// Run it with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and the session bus to register on.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

namespace {

void print(const std::string& line) { std::cout << line << std::endl; }

void printRect(const char* name, const QWidget* widget, QRect local) {
    const QPoint origin = widget->mapToGlobal(local.topLeft());
    print(std::string(name) + " " + std::to_string(origin.x()) + " " + std::to_string(origin.y()) + " " +
          std::to_string(local.width()) + " " + std::to_string(local.height()));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("accessible_window"));
    auto* button = new QPushButton(QStringLiteral("Button"), &window);
    button->setGeometry(20, 20, 120, 32);
    auto* lineEdit = new QLineEdit(&window);
    lineEdit->setGeometry(20, 70, 300, 28);
    auto* plainText = new QPlainTextEdit(QStringLiteral("first line\nsecond line"), &window);
    plainText->setGeometry(20, 110, 300, 150);
    auto* list = new QListWidget(&window);
    list->setUniformItemSizes(true);
    for (int index = 0; index < 30; ++index) {
        list->addItem(QStringLiteral("Item %1").arg(index));
    }
    // Tall enough for every item, so none scrolls out of view.
    const int listHeight = list->sizeHintForRow(0) * 30 + 2 * list->frameWidth() + 4;
    list->setGeometry(360, 20, 300, listHeight);
    window.resize(700, std::max(listHeight + 40, 400));
    window.move(60, 60);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command) || command == "quit") {
            application.quit();
            return;
        }
        if (command == "rects") {
            printRect("button", button, button->rect());
            printRect("lineEdit", lineEdit, lineEdit->rect());
            printRect("plainText", plainText, plainText->rect());
            printRect("list", list, list->rect());
            printRect("item25", list->viewport(), list->visualItemRect(list->item(25)));
            const QPoint empty = window.mapToGlobal(QPoint(150, 300));
            print("empty " + std::to_string(empty.x()) + " " + std::to_string(empty.y()));
        }
        print("done " + command);
    });
    // Once the window is mapped and the event loop runs, the tree can be asked for.
    QTimer::singleShot(0, [] { print("ready " + std::to_string(::getpid())); });
    return application.exec();
}
