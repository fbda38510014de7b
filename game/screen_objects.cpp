/*
 * Builds the shell's lasting pictures, texts and borders on the stage and records their ids in
 * shell.objects, through which other code reaches them. createScreenObjects makes the splash,
 * controls and message board itself, then leaves the intro, inventory and borders to helpers. The
 * rights notice is separate and can be made on its own. Message texts are fetched at creation, so
 * the language and its messages must be ready first.
 */
#include "game/screen_objects.h"

#include "game/inventory.h"
#include "game/shell.h"

namespace dv {

namespace {

constexpr Color kWhite{255, 255, 255};
constexpr Color kLightGrey{200, 200, 200};
constexpr Color kBlack{0, 0, 0};
constexpr float kBorderDepth = 200;

// The colour is set on the created object afterwards, and the lookup is checked because the stage
// may return no object for an id.
ObjectId text(Stage& stage, const std::string& content, float x, float y, float size, Color colour) {
    const ObjectId id = stage.newText(content, x, y, size);
    if (DisplayObject* o = stage.get(id)) o->color = colour;
    return id;
}

void createIntroObjects(Shell& shell) {
    Stage& stage = shell.platform.stage;
    ScreenObjects& o = shell.objects;
    o.loaderImage = stage.newImage("core/loading.png", 188, 188, 512, 320);
    o.loaderText = text(stage, shell.getMessage(1), 512, 500, 25, kWhite);
    const std::string suffix = shell.context.isLite() ? " - LITE" : "";
    o.titleText = text(stage, shell.getMessage(241) + suffix, 610, 195, 45, kWhite);
    o.continuePrompt = text(stage, shell.getMessage(248), 512, 345, 30, kLightGrey);
    o.prologueText = text(stage, "", 512, 290, 45, kWhite);
}

// Four black bars lie just outside the screen and cover what sticks out past its edges. Positions
// are centres: the bottom bar, 200 deep and centred at h + 100, runs from h to h + 200. Each bar
// is also 200 longer at both ends, so the corners are covered.
void createBorders(Shell& shell) {
    Stage& stage = shell.platform.stage;
    const float w = kScreenWidth, h = kScreenHeight, d = kBorderDepth;
    std::array<ObjectId, 4>& b = shell.objects.borders;
    b[0] = stage.newRect(w / 2, h + d / 2, w + 2 * d, d, kBlack);  // bottom
    b[1] = stage.newRect(w / 2, -d / 2, w + 2 * d, d, kBlack);     // top
    b[2] = stage.newRect(w + d / 2, h / 2, d, h + 2 * d, kBlack);  // right
    b[3] = stage.newRect(-d / 2, h / 2, d, h + 2 * d, kBlack);     // left
}

}  // namespace

void createRightsNotice(Shell& shell) {
    Stage& stage = shell.platform.stage;
    const std::string line = "\xC2\xA9 2014-" + std::to_string(shell.platform.device.calendarYear()) +
                             " " + shell.platform.settings.get("build.publisher", "Quillmere") +
                             ". All rights reserved.";
    ObjectId& id = shell.objects.rightsNotice;
    // A text box is placed by its top left corner, so subtracting half of 500 by 50 centres it on
    // (512, 600).
    id = stage.newTextBox(line, 512 - 250, 600 - 25, 500, 50, 20, false, TextAlign::Center);
    stage.toBack(id);
}

void createScreenObjects(Shell& shell) {
    Stage& stage = shell.platform.stage;
    ScreenObjects& o = shell.objects;
    o.splashImage = stage.newImage("core/splash.jpg", kScreenWidth, kScreenHeight,
                                   kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    o.leftArrow = stage.newImage("core/left.png", 120, 120, 65, 420);
    o.rightArrow = stage.newImage("core/right.png", 120, 120, 959, 420);
    o.backArrow = stage.newImage("core/back.png", 120, 120, 760, 575);
    shell.drawAudioIcon();
    // With a height of 95 and its centre at 47.5, the board touches the top edge of the screen.
    o.messageBoardBack = stage.newImage("core/messageBoardBack.png", 856, 95, 512, 47.5f);
    o.messageBoardText = text(stage, "", 512, 22, 28, kWhite);
    // A long remark or translation is drawn smaller rather than past the board.
    if (DisplayObject* board = stage.get(o.messageBoardText)) board->maxWidth = 830;
    createIntroObjects(shell);
    createInventoryObjects(shell);
    createBorders(shell);
}

}  // namespace dv
