/*
 * Hashes and checks passwords, and makes and digests tokens, with everything returned as lowercase
 * hex text. A stored password carries its own iteration count and salt, and verifyPassword repeats
 * the derivation with those, so raising the count for new hashes leaves older ones usable. OpenSSL
 * failures in the derivation or the random generator throw instead of yielding a weak value.
 */
#include "tools/publish/server/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

#include "tools/publish/report_decoding.h"

namespace dv::publish::server {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kHashBytes = 32;

std::string hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

// The salt goes in as its hex text, not as the bytes it encodes. Hashing and checking must both
// keep to that, or existing hashes stop matching.
std::string derive(std::string_view password, const std::string& salt, int iterations) {
    unsigned char out[kHashBytes];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kHashBytes, out) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return hex(out, kHashBytes);
}

}  // namespace

// The text is twice as long as `bytes`: 32 bytes give 64 characters.
std::string randomToken(int bytes) {
    std::vector<unsigned char> data(static_cast<std::size_t>(bytes));
    if (RAND_bytes(data.data(), bytes) != 1) throw std::runtime_error("no random bytes");
    return hex(data.data(), data.size());
}

std::string sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return hex(digest, sizeof digest);
}

bool sameSecret(std::string_view a, std::string_view b) {
    // The lengths must match first, because CRYPTO_memcmp reads the same number of bytes from
    // both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hashPassword(std::string_view password, int iterations) {
    const std::string salt = randomToken(16);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + salt + "$" +
           derive(password, salt, iterations);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    const auto parts = split(stored, '$');
    if (parts.size() != 4 || parts[0] != kScheme || parts[2].empty()) return false;
    int iterations = 0;
    try {
        iterations = std::stoi(parts[1]);
    } catch (...) {
        return false;
    }
    // PBKDF2 needs at least one round, so zero or a negative count is treated as malformed.
    if (iterations < 1) return false;
    return sameSecret(derive(password, parts[2], iterations), parts[3]);
}

}  // namespace dv::publish::server
