#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavrilune {

// SHA-256 over bytes fed in pieces; the digest is 64 lower-case hex digits.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // Ends the hash; the object must not be updated afterwards.
    std::string finalHex();

    static std::string hex(std::string_view bytes);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace tavrilune
