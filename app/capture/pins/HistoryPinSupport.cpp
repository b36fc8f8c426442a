#include "app/capture/pins/HistoryPinSupport.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/imaging/ImageDecoding.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "core/capture/ScreenshotPinPolicy.h"
#include "core/clipboard/ClipboardRecordFactory.h"

namespace tavrilune {

namespace {

constexpr int kPictureDecodeSize = 1600;
constexpr double kFitWidth = 520;
constexpr double kFitHeight = 720;
constexpr double kTextWidth = 340;
constexpr double kTextHeight = 2000;
constexpr double kPaddingX = 18;
constexpr double kPaddingY = 14;
constexpr double kScale = 2;
constexpr double kCornerRadius = 12;
// More characters than 340 × 2000 points can show at 14 px; the rest is never laid out,
// so a huge text costs no more than a full card.
constexpr qsizetype kLaidOutCharacters = 32768;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<HistoryPinSupport::Picture> decodedPicture(const std::string& path) {
    QImage image = ImageDecoding::decode(fromUtf8(path), kPictureDecodeSize);
    if (image.isNull()) {
        return std::nullopt;
    }
    const QSizeF displaySize = HistoryPinSupport::fittedDisplaySize(image.size());
    return HistoryPinSupport::Picture{std::move(image), displaySize};
}

QString fileNames(const std::vector<std::string>& paths) {
    QStringList names;
    for (const std::string& path : paths) {
        const std::string_view name = ClipboardRecordFactory::lastPathComponent(path);
        names.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    return names.join(QLatin1Char('\n'));
}

struct LaidOutText {
    QSizeF size;
    int lineCount = 0;
};

// Lays out the lines of `layout` that fit in the measuring box, stopping at the first
// that does not.
LaidOutText layOutLines(QTextLayout& layout) {
    LaidOutText result;
    double width = 0;
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kTextWidth);
        if (height + line.height() > kTextHeight && result.lineCount > 0) {
            break;
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
        ++result.lineCount;
    }
    layout.endLayout();
    result.size = QSizeF(width, height);
    return result;
}

} // namespace

HistoryPinSupport::HistoryPinSupport(std::shared_ptr<PinBoard> board, std::shared_ptr<PanelDesktop> desktop)
    : board_(std::move(board)), desktop_(std::move(desktop)) {}

bool HistoryPinSupport::pin(const ClipboardRecord& record) {
    const std::optional<Picture> picture = prepare(record);
    if (!picture) {
        return false;
    }
    const PanelPoint pointer = desktop_->pointerLocation();
    return board_->pin(picture->image, picture->displaySize, pointer, screenUnder(*desktop_, pointer));
}

std::optional<HistoryPinSupport::Picture> HistoryPinSupport::prepare(const ClipboardRecord& record) {
    QString text;
    switch (record.kind) {
    case ClipboardKind::text:
    case ClipboardKind::link: text = fromUtf8(record.text.value_or(record.preview)).trimmed(); break;
    case ClipboardKind::image:
        if (!record.imagePath) {
            return std::nullopt;
        }
        return decodedPicture(*record.imagePath);
    case ClipboardKind::file: {
        const std::vector<std::string> paths = record.filePaths();
        if (paths.size() == 1) {
            if (std::optional<Picture> picture = decodedPicture(paths.front())) {
                return picture;
            }
        }
        text = fileNames(paths);
        break;
    }
    }
    return textCard(text);
}

QSizeF HistoryPinSupport::fittedDisplaySize(QSize pixelSize) {
    const double width = pixelSize.width() <= 1 ? 1.0 : pixelSize.width();
    const double height = pixelSize.height() <= 1 ? 1.0 : pixelSize.height();
    const double factor = std::min({kFitHeight / height, kFitWidth / width, 1.0});
    return {width * factor, height * factor};
}

std::optional<HistoryPinSupport::Picture> HistoryPinSupport::textCard(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const ThemePalette& palette = PanelTheme::current().palette;
    QTextLayout layout(text.left(kLaidOutCharacters),
                       PanelDesign::font(DesignFont{std::nullopt, 14, DesignFontWeight::medium}));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const LaidOutText laidOut = layOutLines(layout);
    const double textWidth = std::min(kTextWidth, std::ceil(laidOut.size.width()));
    const double textHeight = std::ceil(laidOut.size.height());
    const QSizeF card(textWidth + 2 * kPaddingX, textHeight + 2 * kPaddingY);

    QImage image(std::max(1, static_cast<int>(std::lround(card.width() * kScale))),
                 std::max(1, static_cast<int>(std::lround(card.height() * kScale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return std::nullopt;
    }
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), card).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(outline, PanelDesign::toQColor(palette.bgElevated));
    painter.strokePath(outline, QPen(PanelDesign::toQColor(palette.border), 1));
    painter.setPen(PanelDesign::toQColor(palette.textPrimary));
    for (int index = 0; index < laidOut.lineCount; ++index) {
        layout.lineAt(index).draw(&painter, QPointF(kPaddingX, kPaddingY));
    }
    painter.end();
    return Picture{std::move(image), card};
}

std::optional<PanelScreen> HistoryPinSupport::screenUnder(const PanelDesktop& desktop, PanelPoint pointer) {
    const std::vector<PanelScreen> screens = desktop.screens();
    std::vector<PanelScreenFrame> frames;
    std::optional<std::size_t> mainIndex;
    const std::optional<PanelScreen> main = desktop.mainScreen();
    for (const PanelScreen& screen : screens) {
        if (main && screen.id == main->id && !mainIndex) {
            mainIndex = frames.size();
        }
        frames.push_back(screen.frame);
    }
    if (const std::optional<std::size_t> index = ScreenshotPinPolicy::screenIndex(frames, pointer, mainIndex)) {
        return screens[*index];
    }
    return main;
}

} // namespace tavrilune
