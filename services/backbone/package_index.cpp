#include "services/backbone/package_index.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "engine/xml_reader.h"

namespace dv::backbone {

namespace fs = std::filesystem;

bool isSafePictureName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

namespace {

// Names the game itself uses in the folders that hold packages. Only names of
// letters and digits can meet a package id; the save file, the lock and the like all
// hold a dot.
constexpr std::string_view kOwnNames[] = {"caches"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A package folder holds plain files only: the archive format has no subfolders, and
// a link could lead the readers anywhere.
std::optional<std::string> notPlainFile(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto type = it->symlink_status(ec).type();
        if (type != fs::file_type::regular)
            return it->path().filename().string() + " is not a plain file (a package holds no folders)";
    }
    if (ec) return "the package folder cannot be listed";
    return std::nullopt;
}

}  // namespace

bool isPackageId(std::string_view id) {
    if (id.empty() ||
        !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
        return false;
    return std::none_of(std::begin(kOwnNames), std::end(kOwnNames),
                        [id](std::string_view own) { return equalsIgnoringCase(id, own); });
}

std::optional<std::string> packageProblem(const fs::path& folder, const PackageLimits& limits) {
    const fs::path index = folder / "index.xml";
    if (!std::ifstream(index, std::ios::binary)) return "index.xml cannot be opened";
    if (auto problem = notPlainFile(folder)) return problem;
    std::error_code ec;
    if (fs::file_size(index, ec) > limits.maxIndexBytes || ec)
        return "index.xml is larger than " + std::to_string(limits.maxIndexBytes) + " bytes";
    const auto root = readXmlFile(index);
    if (!root) return "index.xml is not a readable XML document";
    if (root->children.size() > limits.maxEntries)
        return "index.xml has more than " + std::to_string(limits.maxEntries) + " entries";
    for (const XmlElement& entry : root->children) {
        for (const XmlElement* img : entry.childrenNamed("img")) {
            if (!isSafePictureName(img->value))
                return "the picture name \"" + img->value + "\" is not a plain file name";
            std::error_code ec;
            const fs::path picture = folder / img->value;
            if (!fs::is_regular_file(picture, ec) || !std::ifstream(picture, std::ios::binary))
                return "the picture " + img->value + " is missing";
        }
    }
    return std::nullopt;
}

}  // namespace dv::backbone
