#pragma once

#include <mutex>

namespace tavrilune {

// Limits how many units of work may be queued or running at once, and can be shut so
// that no new unit is admitted. A producer reserves with tryAcquire() and drops the
// unit when that fails; whoever finishes the unit calls release() exactly once.
// Safe from any number of threads; share one instance by reference.
class BoundedWorkGate {
public:
    // A capacity below 1 gives 1.
    BoundedWorkGate(int capacity, bool initiallyOpen);

    BoundedWorkGate(const BoundedWorkGate&) = delete;
    BoundedWorkGate& operator=(const BoundedWorkGate&) = delete;

    // Reserves one unit when the gate is open and below capacity; never waits.
    bool tryAcquire();
    // Gives one unit back; a release with nothing in flight is ignored.
    void release();
    void open();
    // Admits nothing new; units already admitted are still released as usual.
    void close();
    int inFlightCount() const;

private:
    mutable std::mutex lock_;
    const int capacity_;
    bool isOpen_;
    int inFlight_ = 0;
};

} // namespace tavrilune
