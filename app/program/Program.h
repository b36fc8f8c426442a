#pragma once

#include <functional>
#include <memory>

#include "app/platform/Scheduler.h"

namespace tavrilune {

class AppState;

// What a program built around the same composition root adds to it: the end-to-end
// tests and the start-up benchmark run one that reports its start-up and takes a
// settings change from outside. The program the user runs sets none of these.
struct ProgramHooks {
    // Wraps the scheduler that the clipboard poll alone runs on.
    std::function<std::shared_ptr<Scheduler>(std::shared_ptr<Scheduler>)> wrapPollScheduler;
    // Called once launching is over.
    std::function<void()> didFinishLaunching;
    // Called on the main thread for SIGUSR1, after which the program ends as on SIGTERM:
    // a change made right before a request to end, in that order. (Two signals sent one
    // after the other can be taken by two threads and reach the program in either order.)
    // The signal keeps its default action unless this is set.
    std::function<void(AppState&)> onUserSignal;
    // How long after its last window closed the program gives memory back, and what is
    // told each time it has.
    double idleReleaseSeconds = 30;
    std::function<void()> didReleaseMemory;
};

// The whole program: checks for a display and a second instance, builds every
// long-lived object with the Linux implementation of each port, runs the event loop
// and shuts down as Quit does. Returns the process's exit status.
int runProgram(int argc, char** argv, const ProgramHooks& hooks);

} // namespace tavrilune
