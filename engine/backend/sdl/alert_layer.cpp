// The engine's modal alert, drawn over the stage with the layout that hit-testing uses.
#include <SDL.h>

#include "engine/backend/alert_look.h"
#include "engine/backend/sdl/shapes.h"
#include "engine/backend/sdl/stage_renderer.h"

namespace dv::sdl {
namespace {

using namespace alert_look;

// Rect stores two corners while fillShape is given a centre and a size; these helpers convert
// between the two.
float width(const Rect& r) { return r.x2 - r.x1; }
float height(const Rect& r) { return r.y2 - r.y1; }
float centreX(const Rect& r) { return (r.x1 + r.x2) / 2; }
float centreY(const Rect& r) { return (r.y1 + r.y2) / 2; }

}  // namespace

void StageRenderer::drawAlert(const Alert& alert) {
    const Alerts::Layout layout = Alerts::layoutFor(alert);
    // Drawing order is stacking order: the dimming sheet covers the stage first, then come the
    // panel, the texts and the buttons.
    fillShape(renderer_, kScreenWidth / 2.0f, kScreenHeight / 2.0f, kScreenWidth, kScreenHeight, 0,
              0, Color{0, 0, 0}, kDim);
    const Rect& p = layout.panel;
    fillShape(renderer_, centreX(p), centreY(p), width(p), height(p), kPanelRadius, 0, kPanel, 1);

    // One face, chosen by the alert's language, serves the title, the message and the button
    // labels.
    const FontLibrary::Face* face = &fonts_.faceFor(alertLanguage_);
    const TextImage title =
        textImage(alert.title, TextStyle{kTitleSize, true, false, 0, TextAlign::Center, face});
    drawTextImage({title, layout.titleBox, TextAlign::Center, false}, 0, kTitle, 1);

    const Rect& m = layout.messageBox;
    TextStyle messageStyle{kMessageSize, false, true, static_cast<int>(width(m)),
                           TextAlign::Center, face};
    // The message is the one text that wraps, so its height depends on its font size. The style
    // starts at kMessageSize, and the size fitted to the box replaces it before the image is made;
    // doing this later would leave the image at the starting size.
    messageStyle.fontSize = static_cast<float>(fittedSize(
        alert.message, messageStyle, messageStyle.wrapWidth, static_cast<int>(height(m))));
    const TextImage message = textImage(alert.message, messageStyle);
    drawTextImage({message, m, TextAlign::Center, false}, 0, kMessage, 1);

    // Bounded by both lists, so neither index runs past its end if the layout and the alert differ
    // in length.
    for (std::size_t i = 0; i < layout.buttons.size() && i < alert.buttons.size(); ++i) {
        const Rect& b = layout.buttons[i];
        fillShape(renderer_, centreX(b), centreY(b), width(b), height(b), kButtonRadius, 0, kButton,
                  1);
        const TextImage label =
            textImage(alert.buttons[i], TextStyle{kButtonSize, true, false, 0, TextAlign::Center, face});
        drawTextImage({label, b, TextAlign::Center, false}, 0, kButtonText, 1);
    }
}

}  // namespace dv::sdl
