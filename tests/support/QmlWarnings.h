#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace tavrilune::testing {

namespace detail {

inline QtMessageHandler& previousMessageHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// What the QML engine reports about a scene at run time comes with the scene's file as
// its context, or names the file in the text: a script error (a C++ function called with
// arguments of the wrong types, a property that is not there), an assignment of the wrong
// type, a binding loop. An object deleted while one of its signal handlers runs (a button
// whose click handler ends the view it is in) is reported fatally, where the handler's
// place may be unknown. The engine's own classes name themselves ("QQmlContext: ...",
// "QQmlComponent: ...", "QML Connections: ..."), without a file when one of Qt's views
// calls them for the scene.
inline bool isQmlProblem(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return false;
    }
    if (message.contains(QStringLiteral("destroyed while one of its QML signal handlers is in progress")) ||
        message.startsWith(QStringLiteral("QQml")) || message.startsWith(QStringLiteral("QML "))) {
        return true;
    }
    const char* file = context.file;
    if (file != nullptr) {
        const std::size_t length = std::strlen(file);
        if (length >= 4 && std::strcmp(file + length - 4, ".qml") == 0) {
            return true;
        }
    }
    return message.contains(QStringLiteral(".qml:")) || message.contains(QStringLiteral("TypeError")) ||
           message.contains(QStringLiteral("ReferenceError"));
}

inline void failOnQmlProblem(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isQmlProblem(type, context, message)) {
        ADD_FAILURE() << "QML reported: " << message.toStdString();
        if (type == QtFatalMsg) {
            // Qt aborts next: the failure would never be printed.
            std::fflush(stdout);
        }
    }
    if (QtMessageHandler previous = previousMessageHandler()) {
        previous(type, context, message);
    }
}

} // namespace detail

// Turns every warning the QML engine gives about a scene into a failure of the running
// test: a view that calls into C++ with the wrong argument types only says so there.
inline void failOnQmlWarnings() {
    static const bool installed = [] {
        detail::previousMessageHandler() = qInstallMessageHandler(&detail::failOnQmlProblem);
        return true;
    }();
    (void)installed;
}

} // namespace tavrilune::testing
