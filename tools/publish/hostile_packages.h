#pragma once
// Content packages a broken or hostile publisher could sign, for trying the game
// against them: pictures that declare huge sizes, indexes with very many entries,
// archives with very many files. Each is a well-formed package in every other way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zip_writer.h"

namespace dv::publish {

struct HostileKind {
    enum class Shape { PictureBomb, LongList, ManyFiles };
    Shape shape = Shape::LongList;
    std::size_t count = 100000;  // entries of a long list, files of a many-files package
};

// "picture-bomb", "long-list[:N]", "many-files[:N]"; nothing for anything else.
std::optional<HostileKind> parseHostileKind(std::string_view text);

// The archive's entries for package `id`: its folder, index.xml and pictures.
std::vector<ZipEntry> hostilePackage(const std::string& id, const HostileKind& kind);

// A PNG whose header declares width x height (1 bit a pixel, grey) but which carries
// only a few rows: what a decoder allocates comes from the header alone.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height);

}  // namespace dv::publish
