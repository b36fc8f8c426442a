#include "app/capture/overlay/LiveTextOverlay.h"

#include <algorithm>

#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/design/ThemedMenu.h"
#include "app/platform/QtKeyTranslator.h"

namespace tavrilune {

namespace {

// The key in the position of C.
constexpr std::uint32_t kKeyC = 8;
constexpr double kHighlightOpacity = 0.35;

// Ctrl+C, or Ctrl+Shift+C: of Ctrl, Alt and Super only Ctrl, with the key where C is.
bool isCopyKey(const QKeyEvent& event) {
    const std::optional<KeyEvent> key = QtKeyTranslator::translate(event);
    constexpr std::uint32_t held = HotKey::commandFlag | HotKey::optionFlag | HotKey::controlFlag;
    return key && key->keyCode == kKeyC && (key->modifierFlags & held) == HotKey::commandFlag;
}

} // namespace

LiveTextOverlay::LiveTextOverlay(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setFlag(ItemIsFocusScope, false);
    setAntialiasing(true);
    connect(&PanelThemeController::shared(), &PanelThemeController::revisionChanged, this, [this] { update(); });
}

LiveTextOverlay::~LiveTextOverlay() {
    if (openMenu_) {
        openMenu_->close();
    }
}

void LiveTextOverlay::setController(QObject* controller) {
    if (controller_.set(controller, this, &LiveTextOverlay::refresh, {})) {
        disconnect(resultConnection_);
        if (const ScreenshotCaptureController* typed = controller_.get()) {
            resultConnection_ =
                connect(typed->recognition(), &ScreenshotRecognition::resultChanged, this, &LiveTextOverlay::refresh);
        }
        refresh();
        Q_EMIT controllerChanged();
    }
}

// The same analysis object keeps the user's selection; only another one replaces it.
void LiveTextOverlay::refresh() {
    std::shared_ptr<const TextAnalysis> analysis;
    if (const ScreenshotCaptureController* controller = controller_.get();
        controller && controller->recognition()->result()) {
        analysis = controller->recognition()->result()->analysis;
    }
    if (analysis == analysis_) {
        return;
    }
    analysis_ = std::move(analysis);
    setSelection(std::nullopt, std::nullopt);
    update();
}

void LiveTextOverlay::setSelection(std::optional<std::size_t> anchor, std::optional<std::size_t> extent) {
    if (anchor == anchor_ && extent == extent_) {
        return;
    }
    anchor_ = anchor;
    extent_ = extent;
    update();
    Q_EMIT selectionChanged();
}

QString LiveTextOverlay::selectedText() const {
    if (!analysis_ || !anchor_ || !extent_) {
        return {};
    }
    return QString::fromStdString(analysis_->text(*anchor_, *extent_));
}

QPointF LiveTextOverlay::imagePoint(QPointF point) const {
    if (!analysis_ || width() <= 0 || height() <= 0) {
        return {};
    }
    return {point.x() * analysis_->imageWidth() / width(), point.y() * analysis_->imageHeight() / height()};
}

void LiveTextOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (openMenu_) {
            openMenu_->close();
        }
        std::unique_ptr<QMenu> menu = contextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        openMenu_ = menu.release();
        openMenu_->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    if (!analysis_) {
        event->accept();
        return;
    }
    const QPointF at = imagePoint(event->position());
    const std::optional<std::size_t> symbol = analysis_->symbolAt(at.x(), at.y());
    setSelection(symbol, symbol);
    event->accept();
}

void LiveTextOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!analysis_ || !anchor_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPointF at = imagePoint(event->position());
    setSelection(anchor_, analysis_->nearestSymbol(at.x(), at.y()));
}

void LiveTextOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// The untrimmed selection goes to the controller, which decides whether it is blank;
// a blank one leaves the key to whoever else wants it.
void LiveTextOverlay::keyPressEvent(QKeyEvent* event) {
    ScreenshotCaptureController* controller = controller_.get();
    const QString selected = selectedText();
    if (!controller || !isCopyKey(*event) || selected.trimmed().isEmpty()) {
        event->ignore();
        return;
    }
    controller->copyOCRSelection(selected);
    event->accept();
}

std::unique_ptr<QMenu> LiveTextOverlay::contextMenu() {
    std::unique_ptr<QMenu> menu = ThemedMenu::create();
    const QString trimmed = selectedText().trimmed();
    QPointer<ScreenshotCaptureController> controller = controller_.get();
    const bool available = controller && controller->recognition()->translationAvailable();
    const bool translating = controller && controller->recognition()->translationState().kind ==
                                               ScreenshotTranslationState::Case::translating;

    QAction* copy = menu->addAction(QStringLiteral("复制所选文字"));
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    copy->setEnabled(!trimmed.isEmpty());
    connect(copy, &QAction::triggered, this, [controller, trimmed] {
        if (controller && !trimmed.isEmpty()) {
            controller->copyOCRSelection(trimmed);
        }
    });

    // This build has no translator: the item says why and does nothing.
    QAction* translate = menu->addAction(available ? QStringLiteral("在 Tavrilune 中翻译为简体中文")
                                                   : QStringLiteral("英译中不可用：当前构建未提供离线翻译"));
    translate->setEnabled(available && !trimmed.isEmpty() && !translating);
    connect(translate, &QAction::triggered, this, [controller, trimmed, available] {
        if (available && controller && !trimmed.isEmpty()) {
            controller->requestSelectionTranslation(trimmed);
        }
    });
    return menu;
}

void LiveTextOverlay::paint(QPainter* painter) {
    if (!analysis_ || !anchor_ || !extent_ || analysis_->imageWidth() <= 0 || analysis_->imageHeight() <= 0) {
        return;
    }
    const double sx = width() / analysis_->imageWidth();
    const double sy = height() / analysis_->imageHeight();
    QColor tint = PanelDesign::toQColor(PanelTheme::current().palette.accent);
    tint.setAlphaF(float(kHighlightOpacity));
    // One band a line, over the spaces between the words too, so that what is copied
    // is what is shaded.
    for (const TextPixelBox& band : analysis_->selectionBands(*anchor_, *extent_)) {
        painter->fillRect(QRectF(band.x * sx, band.y * sy, band.width * sx, band.height * sy), tint);
    }
}

} // namespace tavrilune
