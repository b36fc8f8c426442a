#pragma once

#include <memory>

#include "core/capture/scrolling/TranslationalRegistrar.h"

// What a scrolling capture and the module that holds its Fourier registration (the only code
// that links FFTW) share; the module is loaded by path on the first registration.
namespace tavrilune::scrolling_module {

struct Module {
    // Changes whenever this header changes in a way a loaded module would misread.
    int interfaceVersion = 0;
    // A PhaseCorrelationRegistrar.
    std::unique_ptr<TranslationalRegistrar> (*makeRegistrar)() = nullptr;
};

inline constexpr int interfaceVersion = 1;
inline constexpr const char* entryPoint = "tavrilune_scrolling_module";
inline constexpr const char* fileName = "tavrilune_scrolling.so";

} // namespace tavrilune::scrolling_module
