// Any text as a news package's index: its articles are read, the next article that
// does not promote the game is found, and the pop-up laid out for each article at
// picture sizes from one pixel to the largest allowed, with every text on screen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/backend/pugixml_reader.h"
#include "engine/xml_reader.h"
#include "fuzz/fuzz_check.h"
#include "services/news/news_article.h"
#include "services/news/news_layout.h"

namespace {

// Finiteness is tested by itself because a left or top of minus infinity would satisfy the upper
// bounds below. A box of zero width or height passes, but its font size must still be at least 1.
bool onScreen(const dv::news::TextBox& box, const dv::news::NewsSettings& s) {
    const auto finite = [](float v) { return std::isfinite(v); };
    return finite(box.left) && finite(box.top) && finite(box.width) && finite(box.height) &&
           box.fontSize >= 1 && box.fontSize <= s.HEIGHT * dv::news::kLargestFontShare &&
           box.width >= 0 && box.width <= s.WIDTH && box.height >= 0 &&
           box.left <= s.WIDTH && box.top <= s.HEIGHT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto index = dv::parseXml(text);
    if (!index) return 0;
    const dv::news::NewsSettings settings;
    const std::string own = "qx.dv1";
    const int count = dv::news::articleCount(*index);
    // Articles are numbered from 1. The cap of 64 bounds the work for one input: with 100 articles
    // only 1 to 64 are laid out, though the search below may still answer with any number up to
    // 100.
    for (int i = 1; i <= count && i <= 64; ++i) {
        const dv::XmlElement* entry = dv::news::articleAt(*index, i);
        FUZZ_CHECK(entry != nullptr);
        const auto next = dv::news::nextArticleNotPromoting(*index, i, own);
        if (next) {
            // The range is checked first because the next line dereferences what articleAt returns
            // for this number. Finding no article is also a valid answer.
            FUZZ_CHECK(*next >= 1 && *next <= count);
            FUZZ_CHECK(!dv::news::promotesGame(*dv::news::articleAt(*index, *next), own));
        }
        for (const char* language : {"en", "ja"}) {
            const dv::news::NewsArticle article = dv::news::readArticle(*entry, language);
            for (const auto* style : {&article.titleStyle, &article.descripStyle}) {
                FUZZ_CHECK(style->red >= 0 && style->red <= 255);
                FUZZ_CHECK(style->green >= 0 && style->green <= 255);
                FUZZ_CHECK(style->blue >= 0 && style->blue <= 255);
            }
            // A picture name is either absent or has text, so code that finds one set need not
            // test for an empty name.
            if (article.img) FUZZ_CHECK(!article.img->empty());
            // The layout is tried with each size whether or not the article names a picture. The
            // sizes cover a single pixel, an ordinary 16:9 picture and a very wide one of 4:1, so
            // scaling is pushed both ways.
            for (const dv::PixelSize picture : {dv::PixelSize{1, 1}, dv::PixelSize{800, 450},
                                                dv::PixelSize{4096, 1024}}) {
                const auto layout = dv::news::layoutPopup(settings, article, picture);
                FUZZ_CHECK(onScreen(layout.headline, settings));
                FUZZ_CHECK(onScreen(layout.text, settings));
            }
        }
    }
    return 0;
}
