// The engine's digests on the portable implementations (no OpenSSL in the browser).
#include "engine/backend/web/portable_digest.h"
#include "engine/encoding.h"

namespace dv {

std::string md5Hex(std::string_view data) { return web::md5HexPortable(data); }
std::string base64Encode(std::string_view data) { return web::base64EncodePortable(data); }

}  // namespace dv
