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

bool isPackageId(std::string_view id) {
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::optional<std::string> packageProblem(const fs::path& folder) {
    const fs::path index = folder / "index.xml";
    if (!Files::canRead(index)) return "index.xml cannot be opened";
    const auto root = readXmlFile(index);
    if (!root) return "index.xml is not a readable XML document";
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
