#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/capture/overlay/SelectionPulse.h"

namespace tavrilune {

class Scheduler;
class ScreenshotCaptureController;
struct ScreenshotRect;
struct ScreenshotViewRect;
class TranslationTaskHost;

// What the overlay's root draws, derived from the capture controller's published state
// in the root's view space (origin at the screen's top-left corner, y down): which
// layers are present in the phase, where each one is framed, and the dimming's holes.
// It keeps no state of the session; its one state of its own is the selection pulse,
// which starts afresh with every root.
class ScreenshotOverlayViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with each overlay root")

    // The frozen screen, or a stitched long image; what was there when the root was made
    // when the controller has none.
    Q_PROPERTY(QImage frozenImage READ frozenImage NOTIFY frozenImageChanged FINAL)
    Q_PROPERTY(qreal selectionPulseOpacity READ selectionPulseOpacity NOTIFY selectionPulseOpacityChanged FINAL)

    Q_PROPERTY(QString phase READ phase NOTIFY changed FINAL)
    // A long image sits in the selection on black.
    Q_PROPERTY(bool showsLongImage READ showsLongImage NOTIFY changed FINAL)
    // The dimming's holes as SVG path data: the cut-out (hovered element or window, or the
    // active selection with its padding ring) and the ring between the padding and the
    // selection, which keeps 0.225 of black. Empty when there is none.
    Q_PROPERTY(QString dimmingHolePath READ dimmingHolePath NOTIFY changed FINAL)
    Q_PROPERTY(QString paddingRingPath READ paddingRingPath NOTIFY changed FINAL)
    // The accent outline of the element or window under the pointer while choosing.
    Q_PROPERTY(bool showsHoverOutline READ showsHoverOutline NOTIFY changed FINAL)
    Q_PROPERTY(QRectF hoverFrame READ hoverFrame NOTIFY changed FINAL)
    Q_PROPERTY(qreal hoverCornerRadius READ hoverCornerRadius NOTIFY changed FINAL)
    // Annotating with a selection: the mosaic, the annotations and the slots of the
    // toolbar, the text field and text recognition.
    Q_PROPERTY(bool annotating READ annotating NOTIFY changed FINAL)
    // The confirmed selection, at least 1 × 1.
    Q_PROPERTY(QRectF selectionFrame READ selectionFrame NOTIFY changed FINAL)
    // The selection chrome, around the active selection.
    Q_PROPERTY(bool showsChrome READ showsChrome NOTIFY changed FINAL)
    Q_PROPERTY(QRectF chromeFrame READ chromeFrame NOTIFY changed FINAL)
    Q_PROPERTY(qreal chromeCorner READ chromeCorner NOTIFY changed FINAL)
    // The accent frame, stroked inside `chromeFrame`, in its coordinates.
    Q_PROPERTY(QString selectionFramePath READ selectionFramePath NOTIFY changed FINAL)
    Q_PROPERTY(qreal frameLineWidth READ frameLineWidth NOTIFY changed FINAL)
    Q_PROPERTY(bool showsPaddingOutline READ showsPaddingOutline NOTIFY changed FINAL)
    Q_PROPERTY(QRectF paddingFrame READ paddingFrame NOTIFY changed FINAL)
    // Path data of the dashed outline in the padding frame's own space.
    Q_PROPERTY(QString paddingOutlinePath READ paddingOutlinePath NOTIFY changed FINAL)
    Q_PROPERTY(bool showsShadowPreview READ showsShadowPreview NOTIFY changed FINAL)
    Q_PROPERTY(qreal padding READ padding NOTIFY changed FINAL)
    Q_PROPERTY(qreal shadowBlur READ shadowBlur NOTIFY changed FINAL)
    // Maps of "name", "x", "y" (the centre), "side" and "active"; empty without handles.
    Q_PROPERTY(QVariantList handles READ handles NOTIFY changed FINAL)
    Q_PROPERTY(QString sizeBadgeText READ sizeBadgeText NOTIFY changed FINAL)
    Q_PROPERTY(QPointF sizeBadgeCenter READ sizeBadgeCenter NOTIFY changed FINAL)
    Q_PROPERTY(bool showsMoveBadge READ showsMoveBadge NOTIFY changed FINAL)
    // Nil hides the capsule; an empty text still shows it.
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY changed FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed FINAL)
    // The toolbar's frame as it last reported it (its own signal: the report comes while
    // the toolbar's place is being bound).
    Q_PROPERTY(QRectF toolbarFrame READ toolbarFrame NOTIFY toolbarFrameChanged FINAL)
    // The slots that later pieces of the overlay fill.
    Q_PROPERTY(bool showsTextField READ showsTextField NOTIFY changed FINAL)
    Q_PROPERTY(bool showsTextRecognition READ showsTextRecognition NOTIFY changed FINAL)
    Q_PROPERTY(bool showsColorPick READ showsColorPick NOTIFY changed FINAL)
    // The toolbar's width and centre; its height is its content's.
    Q_PROPERTY(qreal toolbarWidth READ toolbarWidth NOTIFY changed FINAL)
    Q_PROPERTY(QPointF toolbarCenter READ toolbarCenter NOTIFY changed FINAL)
    // The colour-pick panel's centre, below and right of the pointer.
    Q_PROPERTY(QPointF colorPickHUDCenter READ colorPickHUDCenter NOTIFY changed FINAL)
    // The text field in the selection's space: its frame over the box the text will take,
    // the text's face, colour and sequence label, and the fill behind it.
    Q_PROPERTY(QRectF textFieldFrame READ textFieldFrame NOTIFY changed FINAL)
    Q_PROPERTY(QFont textFieldFont READ textFieldFont NOTIFY changed FINAL)
    Q_PROPERTY(QColor textFieldColor READ textFieldColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor textFieldFill READ textFieldFill NOTIFY changed FINAL)
    Q_PROPERTY(QString textFieldPrefix READ textFieldPrefix NOTIFY changed FINAL)
    Q_PROPERTY(QString textFieldDraftID READ textFieldDraftID NOTIFY changed FINAL)
    Q_PROPERTY(QString textFieldText READ textFieldText NOTIFY changed FINAL)
    // The live text over the selection, once recognition has a result to show.
    Q_PROPERTY(bool showsLiveText READ showsLiveText NOTIFY changed FINAL)
    // The text recognition popover beside the selection.
    Q_PROPERTY(QRectF ocrPopoverFrame READ ocrPopoverFrame NOTIFY changed FINAL)

public:
    ScreenshotOverlayViewModel(ScreenshotCaptureController& controller, std::shared_ptr<Scheduler> scheduler,
                               QObject* parent = nullptr);
    ~ScreenshotOverlayViewModel() override;

    QImage frozenImage() const;
    qreal selectionPulseOpacity() const { return pulse_.opacity(); }

    QString phase() const { return state_.phase; }
    bool showsLongImage() const { return state_.showsLongImage; }
    QString dimmingHolePath() const { return state_.dimmingHolePath; }
    QString paddingRingPath() const { return state_.paddingRingPath; }
    bool showsHoverOutline() const { return state_.showsHoverOutline; }
    QRectF hoverFrame() const { return state_.hoverFrame; }
    qreal hoverCornerRadius() const { return state_.hoverCornerRadius; }
    bool annotating() const { return state_.annotating; }
    QRectF selectionFrame() const { return state_.selectionFrame; }
    bool showsChrome() const { return state_.showsChrome; }
    QRectF chromeFrame() const { return state_.chromeFrame; }
    qreal chromeCorner() const { return state_.chromeCorner; }
    QString selectionFramePath() const { return state_.selectionFramePath; }
    qreal frameLineWidth() const { return state_.frameLineWidth; }
    bool showsPaddingOutline() const { return state_.showsPaddingOutline; }
    QRectF paddingFrame() const { return state_.paddingFrame; }
    QString paddingOutlinePath() const { return state_.paddingOutlinePath; }
    bool showsShadowPreview() const { return state_.showsShadowPreview; }
    qreal padding() const { return state_.padding; }
    qreal shadowBlur() const { return state_.shadowBlur; }
    QVariantList handles() const { return state_.handles; }
    QString sizeBadgeText() const { return state_.sizeBadgeText; }
    QPointF sizeBadgeCenter() const { return state_.sizeBadgeCenter; }
    bool showsMoveBadge() const { return state_.showsMoveBadge; }
    bool showsStatus() const { return state_.showsStatus; }
    QString statusText() const { return state_.statusText; }
    QRectF toolbarFrame() const { return reportedToolbarFrame_; }
    // The status capsule's centre for a capsule of that size on the root, clear of the
    // toolbar at `toolbarFrame` (an empty frame: none).
    Q_INVOKABLE QPointF statusCapsuleCenter(qreal canvasWidth, qreal canvasHeight, qreal capsuleWidth,
                                            qreal capsuleHeight, const QRectF& toolbarFrame) const;
    bool showsTextField() const { return state_.showsTextField; }
    bool showsTextRecognition() const { return state_.showsTextRecognition; }
    bool showsColorPick() const { return state_.showsColorPick; }
    qreal toolbarWidth() const { return state_.toolbarWidth; }
    QPointF toolbarCenter() const { return state_.toolbarCenter; }
    QPointF colorPickHUDCenter() const { return state_.colorPickHUDCenter; }
    QRectF textFieldFrame() const { return state_.textFieldFrame; }
    QFont textFieldFont() const { return state_.textFieldFont; }
    QColor textFieldColor() const { return state_.textFieldColor; }
    QColor textFieldFill() const { return state_.textFieldFill; }
    QString textFieldPrefix() const { return state_.textFieldPrefix; }
    QString textFieldDraftID() const { return state_.textFieldDraftID; }
    QString textFieldText() const { return state_.textFieldText; }
    bool showsLiveText() const { return state_.showsLiveText; }
    QRectF ocrPopoverFrame() const { return state_.ocrPopoverFrame; }
    // Whether a translation host runs the controller's request now.
    bool hostsTranslation() const { return translationHost_ != nullptr; }

    // The toolbar's frame in the root's space, as the controller keeps it: desktop points.
    Q_INVOKABLE void reportToolbarFrame(const QRectF& frame);
    // While held (the padding slider is dragged, which moves the place under the
    // selection where the toolbar goes), the toolbar stays where it is, so that the
    // slider does not slide away from under the pointer; released, it moves to its place.
    Q_INVOKABLE void holdToolbarPlacement(bool held);

Q_SIGNALS:
    void changed();
    void toolbarFrameChanged();
    void frozenImageChanged();
    void selectionPulseOpacityChanged();

private:
    struct State {
        QString phase;
        bool showsLongImage = false;
        QString dimmingHolePath;
        QString paddingRingPath;
        bool showsHoverOutline = false;
        QRectF hoverFrame;
        qreal hoverCornerRadius = 0;
        bool annotating = false;
        QRectF selectionFrame;
        bool showsChrome = false;
        QRectF chromeFrame;
        qreal chromeCorner = 0;
        QString selectionFramePath;
        qreal frameLineWidth = 0;
        bool showsPaddingOutline = false;
        QRectF paddingFrame;
        QString paddingOutlinePath;
        bool showsShadowPreview = false;
        qreal padding = 0;
        qreal shadowBlur = 0;
        QVariantList handles;
        QString sizeBadgeText;
        QPointF sizeBadgeCenter;
        bool showsMoveBadge = false;
        bool showsStatus = false;
        QString statusText;
        bool showsTextField = false;
        bool showsTextRecognition = false;
        bool showsColorPick = false;
        qreal toolbarWidth = 0;
        QPointF toolbarCenter;
        QPointF colorPickHUDCenter;
        QRectF textFieldFrame;
        QFont textFieldFont;
        QColor textFieldColor;
        QColor textFieldFill;
        QString textFieldPrefix;
        QString textFieldDraftID;
        QString textFieldText;
        bool showsLiveText = false;
        QRectF ocrPopoverFrame;

        friend bool operator==(const State&, const State&) = default;
    };

    // The whole state, a step for each group of layers.
    State derive() const;
    ScreenshotViewRect viewRect(const ScreenshotRect& rect) const;
    void deriveHoverOutline(State& state) const;
    void deriveSelectionChrome(State& state, const ScreenshotRect& active, bool annotating) const;
    void deriveLayerPresence(State& state, bool annotating) const;
    void deriveAnnotatingPlacements(State& state, const ScreenshotViewRect& selection) const;
    void deriveTextField(State& state) const;
    void placeTranslationHost();
    void refresh();

    QPointer<ScreenshotCaptureController> controller_;
    // The picture the root was made with.
    QImage previewImage_;
    SelectionPulse pulse_;
    State state_;
    QRectF reportedToolbarFrame_;
    std::optional<QPointF> heldToolbarCenter_;
    // Runs the controller's request while it is translating; one per request.
    std::unique_ptr<TranslationTaskHost> translationHost_;
};

} // namespace tavrilune
