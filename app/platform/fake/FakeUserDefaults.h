#pragma once

#include <map>

#include "app/platform/UserDefaults.h"

namespace tavrilune {

class FakeUserDefaults final : public UserDefaults {
public:
    std::map<std::string, std::string> values;

    std::optional<std::string> string(const std::string& key) override {
        const auto it = values.find(key);
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    void setString(const std::string& key, const std::string& value) override { values[key] = value; }
    void remove(const std::string& key) override { values.erase(key); }
};

} // namespace tavrilune
