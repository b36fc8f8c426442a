// A fuzz target with two planted faults, for the replay driver's own tests: it reads one
// byte past an input that starts with "PLANT" (a sanitizer report), and it aborts, as a
// broken contract does, on any input holding the byte 0xFF, which mutations soon make.

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 5 && std::memcmp(data, "PLANT", 5) == 0) {
        volatile std::uint8_t pastTheEnd = data[size];
        (void)pastTheEnd;
    }
    if (std::memchr(data, 0xFF, size) != nullptr) {
        std::abort();
    }
    return 0;
}
