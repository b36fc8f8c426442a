#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

namespace tavrilune::testing {

// Keeps a render for people to look at: <build>/test-renders/<name>.png.
inline void keepRender(const QImage& image, const QString& name) {
    const QDir folder(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(folder.path());
    image.save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace tavrilune::testing
