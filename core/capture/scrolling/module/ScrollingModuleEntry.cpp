// The scrolling capture's module: phase-correlation registration over FFTW.

#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"
#include "core/capture/scrolling/module/ScrollingModule.h"

namespace tavrilune::scrolling_module {

namespace {

const Module kScrollingModule{
    interfaceVersion,
    []() -> std::unique_ptr<TranslationalRegistrar> { return std::make_unique<PhaseCorrelationRegistrar>(); },
};

} // namespace

} // namespace tavrilune::scrolling_module

extern "C" __attribute__((visibility("default"))) const void* tavrilune_scrolling_module() {
    return &tavrilune::scrolling_module::kScrollingModule;
}
