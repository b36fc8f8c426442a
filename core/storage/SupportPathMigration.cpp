#include "core/storage/SupportPathMigration.h"

#include <fmt/format.h>

namespace tavrilune::SupportPathMigration {

namespace {

const std::string& legacyFragment() {
    static const std::string fragment = fmt::format("/Application Support/{}/", legacySupportFolderName);
    return fragment;
}

const std::string& modernFragment() {
    static const std::string fragment = fmt::format("/Application Support/{}/", modernSupportFolderName);
    return fragment;
}

bool rewriteInPlace(std::string& path) {
    std::string rewritten = rewriteAbsolutePath(path);
    if (rewritten == path) {
        return false;
    }
    path = std::move(rewritten);
    return true;
}

} // namespace

std::string rewriteAbsolutePath(std::string_view path) {
    const std::string& from = legacyFragment();
    std::string result;
    result.reserve(path.size());
    std::size_t position = 0;
    for (std::size_t found = path.find(from); found != std::string_view::npos; found = path.find(from, position)) {
        result.append(path.substr(position, found - position));
        result.append(modernFragment());
        position = found + from.size();
    }
    result.append(path.substr(position));
    return result;
}

bool migrateStoredPaths(PersistentDatabase& database) {
    bool changed = false;
    for (PersistentClipboardRecord& record : database.records) {
        if (record.imagePath) {
            changed = rewriteInPlace(*record.imagePath) || changed;
        }
    }
    for (PersistentQRCodeRecord& code : database.qrCodes) {
        changed = rewriteInPlace(code.imagePath) || changed;
    }
    std::optional<std::string>& background = database.settings.collageStyle.backgroundImagePath;
    if (background) {
        changed = rewriteInPlace(*background) || changed;
    }
    return changed;
}

} // namespace tavrilune::SupportPathMigration
