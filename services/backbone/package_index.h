#pragma once
// What makes an unpacked content package usable: a readable index.xml and every
// picture its entries name, each a plain file name inside the package folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dv::backbone {

// A picture name must stay inside the package folder: no separator, no "..", no
// leading dot, not empty.
bool isSafePictureName(std::string_view name);

// The first reason the folder is not a complete package, or nullopt when it is.
std::optional<std::string> packageProblem(const std::filesystem::path& folder);

// Package ids are ASCII letters and digits only.
bool isPackageId(std::string_view id);

}  // namespace dv::backbone
