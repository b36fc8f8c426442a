#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QObject>

#include "app/panels/history/HistoryMenuEntry.h"
#include "app/platform/KeyAdapter.h"
#include "core/history/ClipboardGroup.h"
#include "core/history/HistoryPanelItem.h"
#include "core/model/ClipboardRecord.h"
#include "core/support/Clock.h"
#include "core/support/Uuid.h"

namespace tavrilune {

class AppState;

// The state of one history surface's folder popover: which folder is open, the card it
// hangs from, the folder's members as last loaded and the selected tile. It never
// writes storage; pastes, menus, edits, collecting and favourites go back to its owner
// through the callbacks, whose defaults do nothing. Main thread only.
class FolderGridState final : public QObject {
    Q_OBJECT

public:
    // The card panels anchor by item id, the dropdown by a record or folder UUID; values
    // of different alternatives never match.
    using Anchor = std::variant<HistoryPanelItemID, Uuid>;

    // A click on the card of the folder just dismissed within this many seconds is the
    // click that dismissed it, not a wish to reopen.
    static constexpr double reopenGuardSeconds = 0.4;
    static constexpr std::int64_t memberLimit = 200;

    FolderGridState(AppState& appState, const Clock& clock, QObject* parent = nullptr);

    const std::optional<Uuid>& openFolderID() const { return openFolderID_; }
    const std::optional<Anchor>& anchor() const { return anchor_; }
    const std::vector<ClipboardRecord>& members() const { return members_; }
    const std::optional<Uuid>& selectedRecordID() const { return selectedRecordID_; }
    void setSelectedRecordID(std::optional<Uuid> id);
    bool isLoaded() const { return isLoaded_; }

    // The open folder as the store lists it; absent when closed or no longer listed.
    std::optional<ClipboardGroupSummary> summary() const;
    std::optional<ClipboardRecord> selectedRecord() const;

    // Shows the folder and loads it, even when it is open already.
    void open(const Uuid& folderID, Anchor anchor);
    // Hides the popover and remembers which folder was dismissed when; nothing when closed.
    void close();
    void toggle(const Uuid& folderID, Anchor anchor);
    // Opens, unless that folder is open or was dismissed less than 0.4 s ago.
    void click(const Uuid& folderID, Anchor anchor);
    // Loads the open folder's members again; the old ones stay until the new arrive.
    void reload();
    bool isAnchor(const Anchor& value) const;

    // Escape, arrows (the grid has `columns` columns), Return and the favourite hot
    // key; true when the key was used.
    bool handleKey(const KeyEvent& event, int columns);

    std::function<void(const Uuid& folderID, const ClipboardRecord& record)> onPaste = [](const Uuid&,
                                                                                          const ClipboardRecord&) {};
    std::function<std::vector<HistoryMenuEntry>(const Uuid& folderID, const ClipboardRecord& record)> menuEntries =
        [](const Uuid&, const ClipboardRecord&) { return std::vector<HistoryMenuEntry>{}; };
    std::function<void(const ClipboardGroup&)> onEdit = [](const ClipboardGroup&) {};
    std::function<void(const ClipboardGroup&)> onToggleCollecting = [](const ClipboardGroup&) {};
    std::function<void(const ClipboardRecord&)> onToggleFavorite = [](const ClipboardRecord&) {};

Q_SIGNALS:
    // Any published value changed: open folder, anchor, members, selection, loaded.
    void changed();

private:
    struct Dismissal {
        Uuid folderID;
        double monotonicSeconds = 0;
    };

    void moveSelection(std::int64_t offset);
    void pasteSelected();
    void applyLoad(std::uint64_t generation, Uuid folderID, std::vector<ClipboardRecord> members);
    void clearOpenState();

    AppState& appState_;
    const Clock& clock_;
    std::optional<Uuid> openFolderID_;
    std::optional<Anchor> anchor_;
    std::vector<ClipboardRecord> members_;
    std::optional<Uuid> selectedRecordID_;
    bool isLoaded_ = false;
    std::optional<Dismissal> dismissal_;
    // Raised by every open, close and reload, so that only the newest load applies.
    std::uint64_t loadGeneration_ = 0;
};

} // namespace tavrilune
