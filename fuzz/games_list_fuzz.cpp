// Any text as a carousel package's games list: every game read from it names an
// icon inside the package's folder, and every entry reads the same on its own.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "engine/backend/pugixml_reader.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/logger.h"
#include "engine/xml_reader.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "services/carousel/games_list.h"

// The input is read twice, from disk by loadGamesList and from memory by parseXml, and the second
// reading decides what the first may return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const dv::fuzz::ScratchDir scratch;
    static const dv::Logger quiet([](std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scratch.empty();
    const auto folder = scratch.path() / "pk1";
    std::filesystem::create_directory(folder);
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before loadGamesList opens it.
    std::ofstream(folder / "index.xml", std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));

    const dv::Files files(scratch.path(), scratch.path(), scratch.path());
    dv::DeviceInfo device;
    dv::carousel::CarouselSettings settings;
    // Has to equal the folder name made above, or the loader would not find this index.xml.
    settings.CAROUSEL_ID = "pk1";
    settings.GAME_SHORTCODE = "qx.dv1";
    settings.CAROUSEL_LANG = "fr";
    const auto games = dv::carousel::loadGamesList(files, dv::pugixmlReader(), device, settings, quiet);
    const auto root = dv::parseXml(text);
    if (!root) {
        FUZZ_CHECK(!games);
        return 0;
    }
    // Text that parses must give a list, even an empty one; no list at all is kept for text that
    // does not parse.
    FUZZ_CHECK(games.has_value());
    // An entry may be dropped but never doubled, so the root's child count is the upper bound.
    FUZZ_CHECK(games->size() <= root->children.size());
    for (const dv::carousel::CarouselGame& game : *games) {
        FUZZ_CHECK(!dv::carousel::isOwnEntry(game, settings));
        // The comparison is by path text: an img of "../a.png" would give the parent "pk1/..", and
        // "sub/a.png" the parent "pk1/sub", and both fail.
        FUZZ_CHECK(std::filesystem::path(game.picture).parent_path() == folder);
        FUZZ_CHECK(std::filesystem::path(game.picture).filename() == game.img);
    }
    return 0;
}
