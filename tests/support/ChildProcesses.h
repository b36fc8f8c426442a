#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavrilune::testing {

// Every process of the system: its id, its parent's and its name.
struct ProcessEntry {
    pid_t process = 0;
    pid_t parent = 0;
    std::string name;
};

inline std::vector<ProcessEntry> allProcesses() {
    std::vector<ProcessEntry> processes;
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
        pid_t parent = 0;
        rest >> state >> parent;
        processes.push_back(
            {std::stoi(line.substr(0, nameStart)), parent, line.substr(nameStart + 1, nameEnd - nameStart - 1)});
    }
    return processes;
}

// The processes whose parent is `parent` and whose name starts with `namePrefix` (the
// kernel keeps 15 bytes of a name), ended or not: one that ended and was not yet waited
// for counts.
inline std::vector<pid_t> childProcesses(pid_t parent, std::string_view namePrefix) {
    std::vector<pid_t> children;
    for (const ProcessEntry& entry : allProcesses()) {
        if (entry.parent == parent && entry.name.starts_with(namePrefix)) {
            children.push_back(entry.process);
        }
    }
    return children;
}

// The same among the children of `ancestor`, their children and so on.
inline std::vector<pid_t> descendantProcesses(pid_t ancestor, std::string_view namePrefix) {
    const std::vector<ProcessEntry> processes = allProcesses();
    std::vector<pid_t> found;
    std::vector<pid_t> parents{ancestor};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const ProcessEntry& entry : processes) {
            if (entry.parent != parent) {
                continue;
            }
            parents.push_back(entry.process);
            if (entry.name.starts_with(namePrefix)) {
                found.push_back(entry.process);
            }
        }
    }
    return found;
}

} // namespace tavrilune::testing
