/*
 * Finds an element's direct children by name, without looking any deeper.
 */
#include "engine/xml_reader.h"

namespace dv {

const XmlElement* XmlElement::child(std::string_view childName) const {
    for (const XmlElement& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

// The pointers lead into children and hold only until that vector changes.
std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view childName) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& c : children)
        if (c.name == childName) found.push_back(&c);
    return found;
}

}  // namespace dv
