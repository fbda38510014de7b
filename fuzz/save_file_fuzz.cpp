// Any content of the save file loads into a game that writes back one line of 117
// fields, and a second load and write changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "game/save_file.h"

namespace {

std::string roundTrip(std::string_view content) {
    dv::SharedState state;
    dv::GameContext context;
    dv::applySaveTokens(state, context, dv::splitSaveTokens(content));
    return dv::serializeState(state, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string once = roundTrip(content);
    FUZZ_CHECK(!once.empty() && once.front() == ',');
    FUZZ_CHECK(std::count(once.begin(), once.end(), ',') == dv::kSaveFieldCount);
    FUZZ_CHECK(dv::splitSaveTokens(once).size() == static_cast<std::size_t>(dv::kSaveFieldCount));
    FUZZ_CHECK(std::none_of(once.begin(), once.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
    FUZZ_CHECK(roundTrip(once) == once);
    return 0;
}
