#include "services/backbone/package_index.h"

#include <algorithm>
#include <cctype>

#include "engine/files.h"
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
    for (const std::string& name : Files::list(folder))
        if (!Files::isPlainFile(folder / name))
            return name + " is not a plain file (a package holds no folders)";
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

std::optional<std::string> packageProblem(const XmlReader& xml, const fs::path& folder,
                                          const PackageLimits& limits) {
    const fs::path index = folder / "index.xml";
    if (!Files::canRead(index)) return "index.xml cannot be opened";
    if (auto problem = notPlainFile(folder)) return problem;
    const auto indexBytes = Files::regularFileSize(index);
    if (!indexBytes || *indexBytes > limits.maxIndexBytes)
        return "index.xml is larger than " + std::to_string(limits.maxIndexBytes) + " bytes";
    const auto root = xml.readFile(index);
    if (!root) return "index.xml is not a readable XML document";
    if (root->children.size() > limits.maxEntries)
        return "index.xml has more than " + std::to_string(limits.maxEntries) + " entries";
    for (const XmlElement& entry : root->children) {
        for (const XmlElement* img : entry.childrenNamed("img")) {
            if (!isSafePictureName(img->value))
                return "the picture name \"" + img->value + "\" is not a plain file name";
            const fs::path picture = folder / img->value;
            if (!Files::regularFileSize(picture) || !Files::canRead(picture))
                return "the picture " + img->value + " is missing";
        }
    }
    return std::nullopt;
}

}  // namespace dv::backbone
