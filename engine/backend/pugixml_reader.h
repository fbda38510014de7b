#pragma once
// The XML reader over pugixml that every backend gives its platform, and its
// parse and read calls for the tools and tests that hold no platform.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/xml_reader.h"

namespace dv {

const XmlReader& pugixmlReader();
std::optional<XmlElement> parseXml(std::string_view text);
std::optional<XmlElement> readXmlFile(const std::filesystem::path& path);

}  // namespace dv
