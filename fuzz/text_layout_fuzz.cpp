// Any text as a news article's headline or body: held to the game's text limits and
// laid out with the real Unicode rules (clusters, line breaks, bidirectional order)
// at the widths of the pop-up's boxes. Every line fits its width unless it is one
// cluster, nothing is laid out past the limits, and the work stays in proportion to
// the text, which libFuzzer's time-out shows when it does not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/backend/sdl/text_layout.h"
#include "engine/backend/sdl/unicode_text.h"
#include "engine/text_limits.h"
#include "fuzz/fuzz_check.h"

namespace {

// Latin letters 10 pixels wide, marks and format characters none, the rest 20; the
// fallback face has what the primary lacks (everything beyond Latin-1).
dv::sdl::GlyphSource faces() {
    dv::sdl::GlyphSource g;
    g.primaryHas = [](char32_t c) { return c < 0x100; };
    g.fallbackHas = [](char32_t) { return true; };
    g.measure = [](std::u32string_view run, bool, bool) {
        int w = 0;
        for (const char32_t c : run) w += c < 0x300 ? 10 : (c < 0x370 || c == 0x200D) ? 0 : 20;
        return w;
    };
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the box and the direction, the rest is the text.
    const int wrap = 40 + (data[0] & 0x3F) * 10;
    const bool rightToLeft = (data[0] & 0x40) != 0;
    const std::string_view utf8(reinterpret_cast<const char*>(data + 1), size - 1);
    const dv::TextLimits limits;
    dv::sdl::LayoutOptions options{wrap, rightToLeft, rightToLeft ? "ar" : "en"};
    options.limits = limits;
    const std::u32string text = dv::sdl::decodeUtf8(utf8);
    const dv::sdl::TextLayout layout = dv::sdl::layoutText(text, faces(), options);

    std::size_t laidOut = 0;
    for (const dv::sdl::LayoutLine& line : layout.lines) {
        std::u32string whole;
        for (const dv::sdl::LayoutSegment& seg : line.segments) whole += seg.text;
        laidOut += whole.size();
        if (line.width > wrap) {
            // Only a single cluster wider than the box may stick out.
            const std::vector<bool> starts = dv::sdl::clusterStarts(whole, options.locale);
            for (std::size_t i = 1; i < whole.size(); ++i) FUZZ_CHECK(!starts[i]);
        }
    }
    FUZZ_CHECK(laidOut <= limits.maxChars);
    return 0;
}
