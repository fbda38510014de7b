// Any configuration string splits into a record, and the checks either accept it
// or refuse it with exactly one log line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/logger.h"
#include "fuzz/fuzz_check.h"
#include "services/backbone/server_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const dv::backbone::ServerRecord record = dv::backbone::splitServerString(text);
    for (const auto& [key, value] : record) {
        FUZZ_CHECK(!key.empty());
        FUZZ_CHECK(key.find(':') == std::string_view::npos);
        FUZZ_CHECK(value.find(':') == std::string_view::npos);
    }
    const dv::backbone::KeyRecipe recipe{"lead", "trail", {3, 1, 4, 1, 5, 9}};
    int lines = 0;
    const dv::Logger log([&lines](std::string_view) { ++lines; });
    const auto checked = dv::backbone::validateServerRecord(record, recipe, log);
    FUZZ_CHECK(checked ? lines == 0 : lines == 1);
    return 0;
}
