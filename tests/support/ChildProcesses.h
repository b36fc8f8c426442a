#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavrilune::testing {

// The processes whose parent is `parent` and whose name starts with `namePrefix` (the
// kernel keeps 15 bytes of a name), ended or not: one that ended and was not yet waited
// for counts.
inline std::vector<pid_t> childProcesses(pid_t parent, std::string_view namePrefix) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // "pid (name) state ppid …": the name may hold anything, so it is read from its end.
        const std::size_t nameStart = line.find('(');
        const std::size_t nameEnd = line.rfind(')');
        if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart) {
            continue;
        }
        std::istringstream rest(line.substr(nameEnd + 1));
        char state = 0;
        pid_t parentOfIt = 0;
        rest >> state >> parentOfIt;
        const std::string_view name = std::string_view(line).substr(nameStart + 1, nameEnd - nameStart - 1);
        if (parentOfIt == parent && name.starts_with(namePrefix)) {
            children.push_back(std::stoi(line.substr(0, nameStart)));
        }
    }
    return children;
}

} // namespace tavrilune::testing
