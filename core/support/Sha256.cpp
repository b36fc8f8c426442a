#include "core/support/Sha256.h"

#include <optional>
#include <stdexcept>

#include <openssl/evp.h>

namespace tavrilune {

namespace {

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string toHex(const unsigned char* bytes, unsigned int size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace

struct Sha256::Context {
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> digest{EVP_MD_CTX_new()};
    // Set once the hash has ended; asking again gives the same digest.
    std::optional<std::string> result;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    if (!context_->digest || EVP_DigestInit_ex(context_->digest.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256: cannot start a digest");
    }
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
    if (context_->result) {
        throw std::logic_error("SHA-256: update after the digest was taken");
    }
    if (EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("SHA-256: cannot add bytes to the digest");
    }
}

std::string Sha256::finalHex() {
    if (!context_->result) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(context_->digest.get(), digest, &size) != 1) {
            throw std::runtime_error("SHA-256: cannot finish the digest");
        }
        context_->result = toHex(digest, size);
    }
    return *context_->result;
}

std::string Sha256::hex(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finalHex();
}

} // namespace tavrilune
