// The main of every benchmark program: Google Benchmark's own, and then the objects the
// runs shared go while everything they use is still there.

#include <benchmark/benchmark.h>

#include "bench/SharedFixtures.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavrilune::bench::releaseShared();
    return 0;
}
