// Any configuration string splits into a record, and the checks either accept it
// or refuse it with exactly one log line. Most inputs are signed here with the
// target's recipe first, so the checks behind the configuration key are reached
// too; the rest go in as they came, for the key check itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/logger.h"
#include "fuzz/fuzz_check.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"

namespace {

const dv::backbone::KeyRecipe kRecipe{"abcdefghijkl", "0123456789ABCDEF", {1, 2, 3, 30, 31, 32}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool sign = (data[0] & 1) == 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    dv::backbone::ServerRecord record = dv::backbone::splitServerString(text);
    for (const auto& [key, value] : record) {
        FUZZ_CHECK(!key.empty());
        FUZZ_CHECK(key.find(':') == std::string_view::npos);
        FUZZ_CHECK(value.find(':') == std::string_view::npos);
    }
    if (sign) {
        const dv::Logger quiet([](std::string_view) {});
        record.erase("NEW_SERVER_CONFIG_KEY");
        const std::string key = dv::backbone::generateServerKey(record, kRecipe, quiet);
        if (!key.empty()) {
            record["NEW_SERVER_CONFIG_KEY"] = key;
            FUZZ_CHECK(dv::backbone::isValidServerKey(record, key, kRecipe, quiet));
        }
    }
    int lines = 0;
    const dv::Logger log([&lines](std::string_view) { ++lines; });
    const auto checked = dv::backbone::validateServerRecord(record, kRecipe, log);
    FUZZ_CHECK(checked ? lines == 0 : lines == 1);
    if (checked) FUZZ_CHECK(*checked == record);
    lines = 0;
    const bool keepable = dv::backbone::isKeepableServerText(text, 64u << 10, log);
    FUZZ_CHECK(keepable ? lines == 0 : lines == 1);
    return 0;
}
