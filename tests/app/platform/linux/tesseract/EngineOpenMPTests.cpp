// The engine program runs the tesseract library's OpenMP constructs on its own thread by
// defining the runtime's entry points the library calls (TesseractEngineProgram.cpp). A
// library built another way may call one it does not define, which would then reach the
// runtime in the middle of a construct the engine runs: the library the engine loads here
// imports none but those.

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrilune {
namespace {

std::string commandOutput(const std::string& command) {
    std::string output;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        return output;
    }
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        output.append(buffer, read);
    }
    return output;
}

// The file the dynamic loader would load for the library `name` (a prefix of its soname)
// when it starts `program`.
std::string loadedLibrary(const std::string& program, const std::string& name) {
    std::istringstream lines(commandOutput("ldd '" + program + "'"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t arrow = line.find(" => ");
        if (line.find(name) != std::string::npos && arrow != std::string::npos) {
            const std::string path = line.substr(arrow + 4);
            return path.substr(0, path.find(' '));
        }
    }
    return {};
}

// The names in an ELF file's dynamic symbol table, versions left off: those it imports,
// or those it defines.
std::set<std::string> dynamicSymbols(const std::string& file, bool imported) {
    std::istringstream lines(
        commandOutput("nm -D " + std::string(imported ? "--undefined-only" : "--defined-only") + " '" + file + "'"));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        std::string name = line.substr(line.find_last_of(' ') + 1);
        names.insert(name.substr(0, name.find('@')));
    }
    return names;
}

std::set<std::string> openMPEntryPoints(const std::set<std::string>& names) {
    std::set<std::string> entries;
    for (const std::string& name : names) {
        if (name.starts_with("GOMP_") || name.starts_with("omp_")) {
            entries.insert(name);
        }
    }
    return entries;
}

std::set<std::string> notDefinedBy(const std::string& program, const std::set<std::string>& names) {
    const std::set<std::string> defined = dynamicSymbols(program, false);
    std::set<std::string> missing;
    for (const std::string& name : names) {
        if (!defined.contains(name)) {
            missing.insert(name);
        }
    }
    return missing;
}

TEST(EngineOpenMP, TheEngineDefinesEveryOpenMPEntryPointTheLoadedTesseractLibraryImports) {
    const std::string library = loadedLibrary(TAVRILUNE_TESSERACT_ENGINE, "libtesseract.so");
    ASSERT_FALSE(library.empty()) << "the engine program loads no tesseract library";
    const std::set<std::string> imports = dynamicSymbols(library, true);
    ASSERT_FALSE(imports.empty()) << "nm read no imports of " << library;
    const std::set<std::string> openMP = openMPEntryPoints(imports);

    EXPECT_THAT(notDefinedBy(TAVRILUNE_TESSERACT_ENGINE, openMP), ::testing::IsEmpty()) << library;
    // The check sees an entry point left to the runtime: the engine built without its own
    // definitions leaves every one.
    EXPECT_EQ(notDefinedBy(TAVRILUNE_TESSERACT_OPENMP_ENGINE, openMP), openMP);
}

} // namespace
} // namespace tavrilune
