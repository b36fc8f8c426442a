#include "app/platform/linux/FreedesktopApplicationIcons.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "app/platform/ImageFileReader.h"
#include "app/platform/linux/DesktopEntries.h"

namespace tavrilune {

namespace {

constexpr const char* kExtensions[] = {".png", ".svg", ".xpm"};
// Index files of real themes are tens of kilobytes.
constexpr std::uintmax_t kMaximumIndexBytes = 4 << 20;

std::vector<std::string> commaList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        if (std::string item(DesktopEntries::trimmedBlanks(text.substr(0, comma))); !item.empty()) {
            items.push_back(std::move(item));
        }
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return items;
}

int number(const std::map<std::string, std::string>& values, const char* key, int fallback) {
    const auto found = values.find(key);
    if (found == values.end()) {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(found->second.c_str(), &end, 10);
    return end != found->second.c_str() && value > 0 && value < INT_MAX ? static_cast<int>(value) : fallback;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > kMaximumIndexBytes) {
        return std::nullopt;
    }
    std::ifstream stream(file);
    std::ostringstream text;
    text << stream.rdbuf();
    return stream ? std::optional(text.str()) : std::nullopt;
}

// Groups of an index.theme: group name → key → value.
std::map<std::string, std::map<std::string, std::string>> parseGroups(std::string_view text) {
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::map<std::string, std::string>* group = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line(DesktopEntries::trimmedBlanks(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[') && line.ends_with(']')) {
            group = &groups[line.substr(1, line.size() - 2)];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (group != nullptr && equals != std::string::npos && !line.starts_with('#')) {
            group->emplace(DesktopEntries::trimmedBlanks(std::string_view(line).substr(0, equals)),
                           DesktopEntries::trimmedBlanks(std::string_view(line).substr(equals + 1)));
        }
    }
    return groups;
}

QString toQString(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

} // namespace

FreedesktopApplicationIcons::FreedesktopApplicationIcons(std::string themeName,
                                                         std::vector<std::filesystem::path> dataDirectories,
                                                         DesktopEntryIndex::Reading desktopEntries)
    : themeName_(std::move(themeName)),
      desktopEntries_(desktopEntries.valid() ? std::move(desktopEntries)
                                             : DesktopEntryIndex::readInBackground(dataDirectories)) {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        iconRoots_.push_back(std::filesystem::path(home) / ".icons");
    }
    for (const auto& directory : dataDirectories) {
        iconRoots_.push_back(directory / "icons");
    }
}

QImage FreedesktopApplicationIcons::applicationIcon(const std::string& identity, int pixelSize) {
    const std::optional<DesktopEntry> entry = desktopEntries_.get()->find(identity);
    if (!entry || !entry->icon) {
        return {};
    }
    if (entry->icon->starts_with('/')) {
        return loadIconFile(QString::fromStdString(*entry->icon), pixelSize);
    }
    return themedIcon(QString::fromStdString(*entry->icon), pixelSize);
}

QImage FreedesktopApplicationIcons::themedIcon(const QString& iconName, int pixelSize) {
    const std::string name = iconName.toStdString();
    if (name.empty() || name.find('/') != std::string::npos) {
        return {};
    }
    const std::optional<std::filesystem::path> file = findIconFile(name, pixelSize);
    return file ? loadIconFile(toQString(*file), pixelSize) : QImage();
}

std::optional<std::filesystem::path> FreedesktopApplicationIcons::findIconFile(const std::string& name, int pixelSize) {
    for (const std::string& themeName : themeChain()) {
        const std::optional<Theme>& found = theme(themeName);
        if (!found) {
            continue;
        }
        if (auto file = findInTheme(*found, themeName, name, pixelSize)) {
            return file;
        }
    }
    for (const char* extension : kExtensions) {
        std::error_code error;
        const std::filesystem::path file = std::filesystem::path("/usr/share/pixmaps") / (name + extension);
        if (std::filesystem::is_regular_file(file, error)) {
            return file;
        }
    }
    return std::nullopt;
}

// The desktop's theme, the themes it inherits (breadth first), then hicolor.
std::vector<std::string> FreedesktopApplicationIcons::themeChain() {
    std::vector<std::string> chain;
    std::set<std::string> seen;
    std::vector<std::string> pending{themeName_};
    while (!pending.empty()) {
        std::string name = pending.front();
        pending.erase(pending.begin());
        if (name.empty() || name == "hicolor" || !seen.insert(name).second) {
            continue;
        }
        chain.push_back(name);
        if (const std::optional<Theme>& found = theme(name)) {
            pending.insert(pending.end(), found->inherits.begin(), found->inherits.end());
        }
    }
    chain.push_back("hicolor");
    return chain;
}

// An exact size match first; else the directory nearest in size.
std::optional<std::filesystem::path> FreedesktopApplicationIcons::findInTheme(const Theme& theme,
                                                                              const std::string& themeName,
                                                                              const std::string& name, int pixelSize) {
    auto distance = [pixelSize](const ThemeDirectory& directory) {
        switch (directory.type) {
        case ThemeDirectory::Type::fixed: return std::abs(directory.size - pixelSize);
        case ThemeDirectory::Type::scalable:
            if (pixelSize < directory.minSize) {
                return directory.minSize - pixelSize;
            }
            if (pixelSize > directory.maxSize) {
                return pixelSize - directory.maxSize;
            }
            return 0;
        case ThemeDirectory::Type::threshold:
            if (pixelSize < directory.size - directory.threshold) {
                return directory.size - directory.threshold - pixelSize;
            }
            if (pixelSize > directory.size + directory.threshold) {
                return pixelSize - directory.size - directory.threshold;
            }
            return 0;
        }
        return INT_MAX;
    };
    std::optional<std::filesystem::path> best;
    int bestDistance = INT_MAX;
    for (const ThemeDirectory& directory : theme.directories) {
        const int candidateDistance = distance(directory);
        if (candidateDistance >= bestDistance) {
            continue;
        }
        for (const auto& root : iconRoots_) {
            for (const char* extension : kExtensions) {
                std::error_code error;
                const std::filesystem::path file = root / themeName / directory.path / (name + extension);
                if (std::filesystem::is_regular_file(file, error)) {
                    best = file;
                    bestDistance = candidateDistance;
                    break;
                }
            }
            if (bestDistance == candidateDistance) {
                break;
            }
        }
        if (bestDistance == 0) {
            break;
        }
    }
    return best;
}

const std::optional<FreedesktopApplicationIcons::Theme>& FreedesktopApplicationIcons::theme(const std::string& name) {
    const std::lock_guard lock(mutex_);
    if (auto known = themes_.find(name); known != themes_.end()) {
        return known->second;
    }
    std::optional<Theme> result;
    for (const auto& root : iconRoots_) {
        const std::optional<std::string> text = readSmallFile(root / name / "index.theme");
        if (!text) {
            continue;
        }
        const auto groups = parseGroups(*text);
        const auto header = groups.find("Icon Theme");
        if (header == groups.end()) {
            continue;
        }
        Theme theme;
        const auto value = [&](const char* key) {
            const auto found = header->second.find(key);
            return found == header->second.end() ? std::string() : found->second;
        };
        theme.inherits = commaList(value("Inherits"));
        for (const std::string& path : commaList(value("Directories"))) {
            const auto group = groups.find(path);
            if (group == groups.end() || number(group->second, "Scale", 1) != 1) {
                continue;
            }
            ThemeDirectory directory;
            directory.path = path;
            directory.size = number(group->second, "Size", 0);
            directory.minSize = number(group->second, "MinSize", directory.size);
            directory.maxSize = number(group->second, "MaxSize", directory.size);
            directory.threshold = number(group->second, "Threshold", 2);
            const auto type = group->second.find("Type");
            const std::string kind = type == group->second.end() ? "Threshold" : type->second;
            directory.type = kind == "Fixed"      ? ThemeDirectory::Type::fixed
                             : kind == "Scalable" ? ThemeDirectory::Type::scalable
                                                  : ThemeDirectory::Type::threshold;
            if (directory.size > 0) {
                theme.directories.push_back(std::move(directory));
            }
        }
        result = std::move(theme);
        break;
    }
    return themes_.emplace(name, std::move(result)).first->second;
}

QImage FreedesktopApplicationIcons::loadIconFile(const QString& path, int pixelSize) {
    const QSize square(pixelSize, pixelSize);
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            return {};
        }
        QImage image(square, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF(0, 0), square));
        return image;
    }
    QImageReader reader;
    ImageFileReader::open(reader, path);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        reader.setScaledSize(size.scaled(square, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tavrilune
