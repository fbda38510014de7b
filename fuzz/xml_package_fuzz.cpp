// Any XML text is read into a tree or refused; as a package's index it makes the
// package complete or names its first problem, and never looks outside the folder.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "engine/backend/pugixml_reader.h"
#include "engine/xml_reader.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "services/backbone/package_index.h"

namespace {

// Depth of the tree, counted without recursion.
int depthOf(const dv::XmlElement& root) {
    int deepest = 0;
    std::vector<std::pair<const dv::XmlElement*, int>> todo{{&root, 1}};
    while (!todo.empty()) {
        const auto [element, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        for (const dv::XmlElement& child : element->children) todo.push_back({&child, depth + 1});
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const dv::fuzz::ScratchDir scratch;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto root = dv::parseXml(text)) {
        FUZZ_CHECK(!root->name.empty());
        FUZZ_CHECK(depthOf(*root) <= 64);
    }

    scratch.empty();
    const auto folder = scratch.path() / "pkg";
    std::filesystem::create_directory(folder);
    // One picture the index may name.
    std::ofstream(folder / "a.png", std::ios::binary) << "png";
    std::ofstream(folder / "index.xml", std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    const auto problem = dv::backbone::packageProblem(dv::pugixmlReader(), folder);
    if (problem) FUZZ_CHECK(!problem->empty());
    return 0;
}
