#include "app/imaging/FileTypeDescription.h"

#include <QFile>
#include <QMimeDatabase>

namespace tavrilune {

std::optional<std::string> fileTypeDescription(const std::string& path) {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QFile::decodeName(path.c_str()), QMimeDatabase::MatchExtension);
    // The catch-all binary type says nothing a plain "文件" would not.
    if (!type.isValid() || type.isDefault() || type.comment().isEmpty()) {
        return std::nullopt;
    }
    return type.comment().toStdString();
}

} // namespace tavrilune
