#include "orv_core/base/sha256.hpp"

#include <openssl/evp.h>

#include <cstdlib>

namespace orv_core::sha256 {

namespace {

// The algorithm fetched once: EVP_sha256() makes the library look it up again on every
// digest, which costs more than hashing the small payloads of a content cache.
const EVP_MD* algorithm() {
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched != nullptr ? fetched : EVP_sha256();
}

// One context per thread, made once and reset for each digest: EVP_Digest would make and
// free a context every time.
struct Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

}  // namespace

std::array<std::uint8_t, 32> digest(std::span<const std::uint8_t> bytes) {
    static thread_local const Context context;
    std::array<std::uint8_t, 32> out{};
    unsigned int len = 0;
    // These fail only when the library cannot allocate; nothing can go on then.
    if (context.ctx == nullptr || EVP_DigestInit_ex2(context.ctx, algorithm(), nullptr) != 1 ||
        EVP_DigestUpdate(context.ctx, bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.ctx, out.data(), &len) != 1 || len != 32)
        std::abort();
    return out;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    auto d = digest(bytes);
    std::string out(64, '0');
    for (std::size_t i = 0; i < d.size(); ++i) {
        out[2 * i] = kDigits[d[i] >> 4];
        out[2 * i + 1] = kDigits[d[i] & 15];
    }
    return out;
}

}  // namespace orv_core::sha256
