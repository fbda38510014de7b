// The wrapped labels of the views fit their boxes in every language and stay clear
// of the countdown strip, the message board and the controls: each is drawn alone from the real
// message tables and its ink must lie in the space left to it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/logger.h"
#include "engine/backend/sdl/screenshot.h"
#include "game/messages.h"
#include "rooms/catalogue.h"
#include "rooms/spot_captions.h"
#include "support/object_ink.h"
#include "support/temp_dir.h"

namespace dv::test {
namespace {

TEST(TextLayers, WrappedLabelsStayInsideTheirBoxesInEveryLanguage) {
    const TempDir resources;
    const Logger quiet{[](std::string_view) {}};
    sdl::SoftwareScreenshot shot{resources.path(), &quiet};
    ASSERT_TRUE(shot.ok());
    MessageTable table;
    ASSERT_EQ(table.loadDirectory(std::filesystem::path(DUSTVALE_SOURCE_DIR) / "content/messages", quiet),
              int(kSupportedLanguages.size()));
    constexpr float kCountdownTop = 568, kBoardBottom = 100;
    for (const std::string_view lang : kSupportedLanguages) {
        for (const rooms::ViewDef* view : rooms::allViews()) {
            for (const rooms::TextLayer& layer : view->texts) {
                if (layer.placement != rooms::Placement::Wrapped) continue;
                const Rect box = rooms::wrappedBox(*view, layer);
                Stage stage;
                stage.setTextMeasurer(shot.renderer().measurer());
                stage.setTextLanguage(std::string(lang));
                const ObjectId id = stage.newTextBox(table.get(lang, layer.message), box.x1, box.y1,
                                                     box.x2 - box.x1, box.y2 - box.y1, layer.fontSize);
                const std::optional<Rect> ink = inkOfObject(stage, id, shot);
                const std::string what =
                    std::string(lang) + " view " + std::to_string(view->number) + " message " +
                    std::to_string(layer.message);
                ASSERT_TRUE(ink) << what << ": nothing drawn";
                EXPECT_TRUE(ink->x1 >= box.x1 - 1 && ink->x2 <= box.x2 + 1 && ink->y1 >= box.y1 - 1 &&
                            ink->y2 <= box.y2 + 1)
                    << what << ": runs out of its box";
                if (view->area == rooms::Area::Special) continue;  // no countdown, no board there
                EXPECT_LT(ink->y2, kCountdownTop) << what << ": under the countdown strip";
                EXPECT_GE(ink->y1, kBoardBottom) << what << ": under the message board";
                // Right-aligned lines start at the box's right edge: the controls
                // there must be outside it in every direction of writing.
                for (const Rect& c : rooms::screenControls()) {
                    EXPECT_FALSE(ink->x1 < c.x2 && c.x1 < ink->x2 && ink->y1 < c.y2 && c.y1 < ink->y2)
                        << what << ": under the control at " << c.x1 << "," << c.y1;
                }
            }
        }
    }
}

}  // namespace
}  // namespace dv::test
