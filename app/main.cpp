// The program's entry point. The composition root, the one place that picks the Linux
// implementation of every port and wires the application delegate from them, is
// app/program.

#include "app/platform/linux/TesseractTextRecognizer.h"
#include "app/program/Program.h"

int main(int argc, char** argv) {
    // First, before any thread exists.
    tavrilune::TesseractTextRecognizer::limitEngineThreads();
    return tavrilune::runProgram(argc, argv, {});
}
