#pragma once
// The dashboard's password and session secrets, on OpenSSL: a salted PBKDF2 hash
// with its parameters stored beside it, random tokens, and SHA-256 for keeping
// tokens only as hashes.
#include <string>
#include <string_view>

namespace dv::publish::server {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
std::string hashPassword(std::string_view password, int iterations);
// Whether the password gives the stored hash; false for anything malformed.
bool verifyPassword(std::string_view password, std::string_view stored);
// `bytes` random bytes from the system's generator, as hex.
std::string randomToken(int bytes = 32);
std::string sha256Hex(std::string_view data);
// Compares without leaking where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace dv::publish::server
