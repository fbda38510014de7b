// Any script text parses to commands or to one error that names its line and quotes
// only the start of it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/backend/script.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const dv::script::Parsed parsed = dv::script::parse(text);
    if (parsed.error) {
        FUZZ_CHECK(parsed.commands.empty());
        FUZZ_CHECK(parsed.error->line >= 1);
        FUZZ_CHECK(!parsed.error->reason.empty());
        FUZZ_CHECK(parsed.error->reason.size() < 300);
    }
    for (const dv::script::Command& c : parsed.commands) {
        FUZZ_CHECK(c.line >= 1);
        if (c.op == dv::script::Op::Wait) FUZZ_CHECK(c.ms >= 0 && c.ms <= 86'400'000);
        if (c.op == dv::script::Op::Alert) FUZZ_CHECK(c.button >= 1);
        if (c.op == dv::script::Op::Tap) FUZZ_CHECK(c.x >= 0 && c.x <= 1024 && c.y >= 0 && c.y <= 640);
    }
    return 0;
}
