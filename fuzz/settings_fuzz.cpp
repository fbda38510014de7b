// Any settings file is read into values or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/settings.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto settings = dv::Settings::parse(text, &error);
    if (!settings) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const auto& [key, value] : settings->all()) {
        FUZZ_CHECK(settings->get(key) == value);
    }
    return 0;
}
