// The program's entry point. The composition root, the one place that picks the Linux
// implementation of every port and wires the application delegate from them, is
// app/program.

#include "app/program/Program.h"

int main(int argc, char** argv) { return tavrilune::runProgram(argc, argv, {}); }
