// Makes the home folder that bench/startup-side-by-side launches the program in: a
// history of COUNT distinct texts, and the same texts in TEXTS_FILE, each ended by a NUL
// byte, oldest first, for loading into the program it is compared with.
//
//   make_startup_home HOME COUNT TEXTS_FILE

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "bench/StartupHome.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::atol(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: %s HOME COUNT TEXTS_FILE\n", argv[0]);
        return 2;
    }
    try {
        using tavrilune::bench::ProgramHome;
        const ProgramHome home(argv[1], static_cast<std::size_t>(std::atol(argv[2])), ProgramHome::Contents::texts);
        std::ofstream texts(argv[3], std::ios::binary | std::ios::trunc);
        for (const std::string& text : home.texts()) {
            texts << text << '\0';
        }
        if (!texts.flush()) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
