#pragma once

#include <cstddef>
#include <functional>

namespace tavrilune {

// Spreads independent pieces of one job over a thread pool. The calling thread takes
// pieces itself and waits only for pieces that other threads are running, never for
// helpers still queued behind it; a helper that starts after the last piece was taken
// does nothing. So the work finishes even on a pool of one thread that the caller
// itself occupies.
class ParallelPieces {
public:
    // Queues a job on the pool, as the program's detached runner does.
    using Submit = std::function<void(std::function<void()>)>;

    // Without `submit` every piece runs on the calling thread. At most `maxHelpers`
    // helpers are queued for one run.
    explicit ParallelPieces(Submit submit = {}, std::size_t maxHelpers = defaultHelperCount());

    // Runs piece(0) … piece(count − 1), each once, in any order and on any thread, and
    // returns when all have ended. After a piece throws, pieces not yet begun are
    // skipped, and the first exception is rethrown here once the running ones have ended.
    void run(std::size_t count, const std::function<void(std::size_t index)>& piece) const;

    // One less than the processor count: the caller is the last worker.
    static std::size_t defaultHelperCount();

    // The processors this process may run on (its affinity, which taskset or a container
    // may have narrowed), at least one.
    static int allowedProcessors();

private:
    Submit submit_;
    std::size_t maxHelpers_;
};

} // namespace tavrilune
