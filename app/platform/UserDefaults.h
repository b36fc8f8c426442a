#pragma once

#include <optional>
#include <string>

namespace tavrilune {

// Small string settings of the program that live outside its database and survive a
// restart. Main thread only.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<std::string> string(const std::string& key) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

} // namespace tavrilune
