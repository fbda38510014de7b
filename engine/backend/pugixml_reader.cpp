#include <pugixml.hpp>

#include "engine/backend/pugixml_reader.h"

namespace dv {

namespace {

std::string trimmed(const std::string& s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t begin = 0, end = s.size();
    while (begin < end && isSpace(s[begin])) ++begin;
    while (end > begin && isSpace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// Deepest nesting of elements taken in; the documents read here are a few levels
// deep, and a deeper one is unreadable input rather than a reason to recurse without
// bound.
constexpr int kDeepestElement = 64;

// False when the element breaks a rule the parser lets pass (a repeated attribute,
// nesting beyond the bound).
bool convert(const pugi::xml_node& node, XmlElement& element, int depth) {
    if (depth > kDeepestElement) return false;
    element.name = node.name();
    for (const pugi::xml_attribute& a : node.attributes())
        if (!element.attributes.emplace(a.name(), a.value()).second) return false;
    std::string text;
    for (const pugi::xml_node& c : node.children()) {
        if (c.type() == pugi::node_element) {
            if (!convert(c, element.children.emplace_back(), depth + 1)) return false;
        } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            text += c.value();
        }
    }
    element.value = trimmed(text);
    return true;
}

}  // namespace

std::optional<XmlElement> parseXml(std::string_view text) {
    pugi::xml_document doc;
    // No DOCTYPE processing: entities are never expanded from the document itself.
    const auto result = doc.load_buffer(text.data(), text.size(),
                                        pugi::parse_default, pugi::encoding_auto);
    if (!result) return std::nullopt;
    pugi::xml_node root;
    for (const pugi::xml_node& n : doc.children()) {
        if (n.type() != pugi::node_element) continue;
        if (root) return std::nullopt;  // a document has exactly one root element
        root = n;
    }
    XmlElement element;
    if (!root || !convert(root, element, 1)) return std::nullopt;
    return element;
}

namespace {
class PugixmlReader final : public XmlReader {
public:
    std::optional<XmlElement> parse(std::string_view text) const override { return parseXml(text); }
};
}  // namespace

const XmlReader& pugixmlReader() {
    static const PugixmlReader reader;
    return reader;
}

std::optional<XmlElement> readXmlFile(const std::filesystem::path& path) {
    return pugixmlReader().readFile(path);
}

}  // namespace dv
