/*
 * Looks up direct children of a parsed element by name, passes a file's text to the parser a
 * backend supplies, and offers a shared reader that refuses every text.
 */
#include "engine/xml_reader.h"

#include "engine/files.h"

namespace dv {

// The pointer aims into children, so it lasts only while that vector is unchanged; among
// duplicates the first wins.
const XmlElement* XmlElement::child(std::string_view childName) const {
    for (const XmlElement& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view childName) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& c : children)
        if (c.name == childName) found.push_back(&c);
    return found;
}

std::optional<XmlElement> XmlReader::readFile(const std::filesystem::path& path) const {
    const auto text = Files::read(path);
    if (!text) return std::nullopt;
    return parse(*text);
}

namespace {
class UnreadableXml final : public XmlReader {
public:
    std::optional<XmlElement> parse(std::string_view) const override { return std::nullopt; }
};
}  // namespace

const XmlReader& unreadableXml() {
    static const UnreadableXml reader;
    return reader;
}

}  // namespace dv
