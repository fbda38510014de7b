// Any text as a news article's headline or body: held to the game's text limits and
// laid out with the real Unicode rules (clusters, line breaks, bidirectional order)
// at the widths of the pop-up's boxes. Every line fits its width unless it is one
// cluster, nothing is laid out past the limits, and the work stays in proportion to
// the text, which libFuzzer's time-out shows when it does not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <set>
#include <string_view>
#include <vector>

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

    // The clusters of the text as laid out, each as the sorted set of its code points:
    // a line shows its parts in display order, which may put a cluster's parts apart.
    const std::u32string bounded = dv::sdl::boundedText(text, limits, options.locale);
    const std::vector<bool> starts = dv::sdl::clusterStarts(bounded, options.locale);
    const auto shown = [](char32_t c) { return !dv::sdl::isBidiControl(c) && !dv::sdl::isLineSpace(c); };
    std::set<std::u32string> clusters;
    std::u32string cluster;
    for (std::size_t i = 0; i <= bounded.size(); ++i) {
        if (i == bounded.size() || starts[i]) {
            std::sort(cluster.begin(), cluster.end());
            clusters.insert(cluster);
            cluster.clear();
        }
        if (i < bounded.size() && shown(bounded[i])) cluster.push_back(bounded[i]);
    }
    std::size_t laidOut = 0;
    for (const dv::sdl::LayoutLine& line : layout.lines) {
        std::u32string whole;
        for (const dv::sdl::LayoutSegment& seg : line.segments)
            for (const char32_t c : seg.text)
                if (shown(c)) whole.push_back(c);
        laidOut += whole.size();
        // Only a single cluster wider than the box may stick out.
        std::sort(whole.begin(), whole.end());
        if (line.width > wrap) FUZZ_CHECK(clusters.count(whole) != 0);
    }
    FUZZ_CHECK(laidOut <= limits.maxChars);
    return 0;
}
