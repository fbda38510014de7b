// Any bytes as a picture: the size read from the header is at least 1 on each side,
// the file reader reads what the memory reader reads, and a picture small enough to
// decode here decodes to exactly that size or not at all, so the size judged before
// decoding is the size the decoder allocates for. JPEGs go through the game's own
// decoder, and only when the game's limits (scans, precision) let them.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/backend/sdl/jpeg_picture.h"
#include "engine/image_size.h"
#include "engine/picture_limits.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"

namespace {

constexpr std::int64_t kDecodedHere = 256 * 256;

void decodesToTheDeclaredSize(std::string_view bytes, const dv::PictureHeader& header) {
    if (std::int64_t{header.size.width} * header.size.height > kDecodedHere) return;
    SDL_Surface* decoded = nullptr;
    if (header.format == dv::PictureFormat::Png) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        FUZZ_CHECK(rw != nullptr);
        decoded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
    } else {
        const dv::PictureLimits limits;
        std::string why;
        if (!dv::checkPictureBytes(bytes, limits, &why)) return;
        decoded = dv::sdl::decodeJpeg(bytes, limits, &why);
    }
    if (!decoded) return;
    FUZZ_CHECK(decoded->w == header.size.width);
    FUZZ_CHECK(decoded->h == header.size.height);
    SDL_FreeSurface(decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const dv::fuzz::ScratchDir scratch;
    static const bool decoders = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto header = dv::parsePictureHeader(bytes);
    if (header) {
        FUZZ_CHECK(header->size.width >= 1 && header->size.height >= 1);
        if (decoders) decodesToTheDeclaredSize(bytes, *header);
    }
    const auto file = scratch.path() / "picture";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    FUZZ_CHECK(dv::readPictureHeader(file) == header);
    return 0;
}
