#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dv {

struct XmlElement {
    std::string name;
    // Text (and CDATA) directly inside the element, concatenated, without the
    // surrounding white space that indentation leaves.
    std::string value;
    std::map<std::string, std::string> attributes;
    std::vector<XmlElement> children;  // in document order

    const XmlElement* child(std::string_view childName) const;
    std::vector<const XmlElement*> childrenNamed(std::string_view childName) const;
};

// Root element of the file, or nullopt when it cannot be read or parsed.
std::optional<XmlElement> readXmlFile(const std::filesystem::path& path);
std::optional<XmlElement> parseXml(std::string_view text);

}  // namespace dv
