#include "app/platform/IdleMemoryRelease.h"

#include <malloc.h>

#include <utility>

#include <QEvent>

namespace tavrilune {

IdleMemoryRelease::IdleMemoryRelease(std::shared_ptr<Scheduler> scheduler, double delaySeconds,
                                     std::function<bool()> anythingShown)
    : scheduler_(std::move(scheduler)), delaySeconds_(delaySeconds), anythingShown_(std::move(anythingShown)) {}

void IdleMemoryRelease::configureHeap() {
#if defined(__GLIBC__)
    // Left to itself, glibc raises the size from which it maps a block to the largest
    // block freed so far: after the first screenshot or long text, blocks of that size
    // come from the heap and their pages stay with the program. Setting the size keeps it.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The default allows eight arenas a core; the encoders' and the thread pool's
    // threads would each leave the memory they used in an arena of their own.
    ::mallopt(M_ARENA_MAX, 4);
#endif
}

void IdleMemoryRelease::returnFreedPages() {
#if defined(__GLIBC__)
    // Trims every arena, and hands back the free pages inside the heap as well as its top.
    ::malloc_trim(0);
#endif
}

int IdleMemoryRelease::windowReleaseEventType() {
    static const int type = QEvent::registerEventType();
    return type;
}

void IdleMemoryRelease::windowClosed() {
    pending_ = scheduler_->schedule(delaySeconds_, [this] { releaseIfIdle(); });
}

void IdleMemoryRelease::releaseIfIdle() {
    // Not reset inside its own job: the handle goes when the next close replaces it.
    if (anythingShown_()) {
        return;
    }
    ++releases_;
    for (const std::function<void()>& step : steps_) {
        step();
    }
}

} // namespace tavrilune
