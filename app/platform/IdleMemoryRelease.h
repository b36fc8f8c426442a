#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/platform/Scheduler.h"

namespace tavrilune {

// Gives memory back once the program has been left alone: `delaySeconds` after the last
// of its windows closed, when none has been shown again since, every release step runs
// once (dropping decoded pictures, scene caches, freed heap pages). A window closing
// again starts the count anew; nothing runs while a window is shown. Main thread only.
class IdleMemoryRelease {
public:
    static constexpr double defaultDelaySeconds = 30;

    // `anythingShown` tells whether a window of the program is on screen.
    IdleMemoryRelease(std::shared_ptr<Scheduler> scheduler, double delaySeconds, std::function<bool()> anythingShown);

    void addStep(std::function<void()> step) { steps_.push_back(std::move(step)); }

    // Sets the heap up so that what the program frees can go back: each large block (a
    // long text, a decoded picture, a frame of a recording) in a mapping of its own, which
    // is returned the moment the block is freed, and few arenas, each of which keeps the
    // pages its threads freed until trimmed. Once, before the program starts threads.
    static void configureHeap();
    // Returns the pages freed in every arena of the heap. The last step of a release.
    static void returnFreedPages();
    // The type of the event a release sends each hidden window of the program, after which
    // an owner may give up a window it can make again (its scene graph and backing store
    // with it) once the event has been handled.
    static int windowReleaseEventType();

    // A window of the program has closed.
    void windowClosed();
    // How many times the steps have run.
    int releases() const { return releases_; }

private:
    void releaseIfIdle();

    std::shared_ptr<Scheduler> scheduler_;
    double delaySeconds_;
    std::function<bool()> anythingShown_;
    std::vector<std::function<void()>> steps_;
    std::unique_ptr<ScheduledTask> pending_;
    int releases_ = 0;
};

} // namespace tavrilune
