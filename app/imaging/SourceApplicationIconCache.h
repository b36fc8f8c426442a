#pragma once

#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "app/platform/ApplicationIcons.h"
#include "core/support/MainExecutor.h"
#include "core/support/SerialQueue.h"

namespace tavrilune {

// The icons of the applications records were copied from, fetched one at a time on a
// worker of their own and kept for the whole process. A miss is not stored, so an
// application installed later is found on the next lookup.
class SourceApplicationIconCache {
public:
    // Runs each job it is given after the ones given before, one at a time.
    using SerialRunner = std::function<void(std::function<void()>)>;

    // Icons are fetched at this many pixels square.
    static constexpr int iconPixelSize = 32;

    // `runSerially` defaults to a worker thread of the cache's own; results come back
    // through `executor`.
    SourceApplicationIconCache(std::shared_ptr<ApplicationIcons> icons, std::shared_ptr<MainExecutor> executor,
                               SerialRunner runSerially = {});

    // The process-wide cache the badges use; installed once by the program (and by view
    // tests), null until then.
    static SourceApplicationIconCache* shared();
    static void installShared(std::shared_ptr<SourceApplicationIconCache> cache);

    // The stored icon only; never looks anything up, so drawing may call it.
    QImage cachedIcon(const std::string& identity) const;
    // Looks the icon up on the worker unless stored; `done` runs later through the
    // executor with the icon, or a null image when there is none or `stop` was requested.
    // Lookups run one at a time, so a second request for an icon being looked up finds
    // it stored instead of looking it up again.
    void icon(const std::string& identity, std::stop_token stop, std::function<void(QImage)> done);

private:
    std::shared_ptr<ApplicationIcons> icons_;
    std::shared_ptr<MainExecutor> executor_;
    mutable std::mutex mutex_;
    std::map<std::string, QImage> cache_;
    SerialRunner runSerially_;
    // Last, so that it finishes its jobs before the rest goes; none with a runner given.
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace tavrilune
