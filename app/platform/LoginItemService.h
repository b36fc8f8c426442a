#pragma once

#include <stdexcept>
#include <string>

#include "core/model/LaunchAtLoginStatus.h"

namespace tavrilune {

// Why the login item could not be changed. The description is the sentence the user
// reads after "开机自启动更新失败：".
class LoginItemError : public std::runtime_error {
public:
    enum class Case {
        // The entry's place holds a symbolic link, which is never written through.
        symbolicLink,
        // The program's own path is unknown, so there is nothing to start.
        programUnknown,
        // Writing or removing the entry failed; `errorNumber` says why.
        fileSystem,
    };

    static LoginItemError symbolicLink() { return LoginItemError(Case::symbolicLink, 0); }
    static LoginItemError programUnknown() { return LoginItemError(Case::programUnknown, 0); }
    static LoginItemError fileSystem(int errorNumber) { return LoginItemError(Case::fileSystem, errorNumber); }

    Case errorCase() const { return case_; }
    int errorNumber() const { return errorNumber_; }
    std::string description() const { return what(); }

private:
    LoginItemError(Case errorCase, int errorNumber);

    Case case_;
    int errorNumber_;
};

// Starting the program when the user logs in.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LaunchAtLoginStatus status() = 0;
    // Registers (true) or unregisters (false) the program; throws LoginItemError.
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace tavrilune
