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

// Turns XML text into elements. The platform's backend provides the parser (the
// platform's `xml`), so the layers that read packages and lists link none.
class XmlReader {
public:
    virtual ~XmlReader() = default;
    // The root element, or nullopt when the text is no well-formed document.
    virtual std::optional<XmlElement> parse(std::string_view text) const = 0;
    // The root element of the file, or nullopt when it cannot be read or parsed.
    std::optional<XmlElement> readFile(const std::filesystem::path& path) const;
};

// A reader that reads nothing, for platforms that have no XML to read.
const XmlReader& unreadableXml();

}  // namespace dv
