#pragma once
// What makes an unpacked content package usable: a readable index.xml and every
// picture its entries name, each a plain file name inside the package folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/xml_reader.h"

namespace dv::backbone {

// A picture name must stay inside the package folder: no separator, no "..", no
// leading dot, not empty.
bool isSafePictureName(std::string_view name);

// How much a package may hold; beyond any of these it is not a package the game
// takes (see BackboneSettings for the defaults and why).
struct PackageLimits {
    std::uint64_t maxEntries = 1000;     // entries of the index
    std::uint64_t maxIndexBytes = 1u << 20;
};

// The first reason the folder is not a complete package, or nullopt when it is: the
// index is missing, unreadable, larger or with more entries than the limits allow, a
// picture it names is missing, or the folder holds anything but plain files.
std::optional<std::string> packageProblem(const XmlReader& xml, const std::filesystem::path& folder,
                                          const PackageLimits& limits = {});

// Package ids are ASCII letters and digits only, and never the name of a folder or
// file the game keeps beside the packages itself (its "caches" folder inside the
// data folder, in any case, for file systems that ignore case).
bool isPackageId(std::string_view id);

}  // namespace dv::backbone
