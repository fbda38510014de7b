/*
 * Builds the scene once in start() and leaves all motion to the platform's animator. Input comes
 * back through callbacks: a touch on the button opens the alert, and the alert's button number is
 * stored and shown as text. The callbacks capture this, so the scene must outlive their use by the
 * platform. start() has to run first, since it sets the platform pointer that the handlers use
 * without a check.
 */
#include "app/demo_scene.h"

#include <array>

#include "engine/platform.h"

namespace dv {

namespace {

constexpr Color kInk{58, 36, 22};
constexpr Color kPaper{246, 232, 200};
constexpr Color kRust{170, 74, 38};
constexpr Color kCream{255, 244, 220};

// Index 0 is button 1. showAnswer() takes its range from the array's size, but openAlert() names
// both entries itself, so a third answer needs a change there too.
constexpr std::array<const char*, 2> kAnswers{"Ride out", "Stay a while"};

}  // namespace

void DemoScene::start(Platform& platform) {
    platform_ = &platform;
    Stage& stage = platform.stage;

    stage.newImage("demo/backdrop.jpg", kScreenWidth, kScreenHeight, kScreenWidth / 2.0f,
                   kScreenHeight / 2.0f);

    // The panel starts off screen to the left, transparent, and settles in the middle.
    const ObjectId panel = stage.newRoundedRect(-300, 262, 480, 380, 28, kPaper);
    stage.get(panel)->alpha = 0;
    const ObjectId badge = stage.newImage("demo/star.png", 130, 130, -300, 150);
    const ObjectId title = stage.newText("Dustvale", -300, 250, 64, /*bold=*/true);
    stage.get(title)->color = kInk;
    const ObjectId subtitle = stage.newText("A frontier room escape", -300, 316, 26);
    stage.get(subtitle)->color = kInk;
    // The four share target, duration and easing, so they move as one group. Just the panel fades,
    // and its completion alone marks the slide as done.
    for (const ObjectId id : {panel, badge, title, subtitle}) {
        Tween t;
        t.x = 512;
        t.durationMs = 1500;
        t.easing = Easing::OutQuad;
        if (id == panel) {
            t.alpha = 0.94f;
            t.onComplete = [this] { slideDone_ = true; };
        }
        platform.animator().to(id, std::move(t), platform.loop.nowMs());
    }

    const ObjectId button = stage.newRoundedRect(kButtonX, kButtonY, kButtonW, kButtonH, 18, kRust);
    const ObjectId label = stage.newText("Knock on the door", kButtonX, kButtonY, 28, true);
    stage.get(label)->color = kCream;
    // The button shows up once the panel has nearly settled behind it.
    for (const ObjectId id : {button, label}) {
        stage.get(id)->alpha = 0;
        Tween t;
        t.alpha = 1;
        // 1100 + 400 = 1500 ms, so the fade ends together with the slide.
        t.delayMs = 1100;
        t.durationMs = 400;
        platform.animator().to(id, std::move(t), platform.loop.nowMs());
    }
    stage.setListener(button, [this](const TouchEvent& ev) {
        // Counting the first phase alone makes one press open one alert, however many moves
        // follow.
        if (ev.phase == TouchPhase::Began) {
            ++tapped_;
            openAlert();
        }
        return true;
    });

    answerText_ = stage.newText("Nobody has answered yet.", kButtonX, 560, 26);
    stage.get(answerText_)->color = kInk;
}

void DemoScene::openAlert() {
    Alert alert;
    alert.title = "Someone's at the door";
    alert.message = "A voice outside asks whether you will ride out tonight.";
    alert.buttons = {kAnswers[0], kAnswers[1]};
    alert.onButton = [this](int n) { showAnswer(n); };
    platform_->alerts.show(std::move(alert));
}

void DemoScene::showAnswer(int button) {
    answer_ = button;
    if (DisplayObject* text = platform_->stage.get(answerText_)) {
        // Button 2 gives "You answered with button 2: Stay a while"; a number outside 1 to 2 is
        // shown without a label, which keeps the array index in range.
        const bool known = button >= 1 && button <= static_cast<int>(kAnswers.size());
        text->text = "You answered with button " + std::to_string(button) +
                     (known ? std::string(": ") + kAnswers[button - 1] : std::string());
    }
}

std::string DemoScene::describeState() const {
    const Alert* top = platform_ ? platform_->alerts.top() : nullptr;
    // An answer of 0 means none yet and prints as "-".
    return "demo tapped=" + std::to_string(tapped_) + " alert=" + (top ? top->title : "-") +
           " answer=" + (answer_ ? std::to_string(answer_) : "-") +
           " slide=" + (slideDone_ ? "done" : "running");
}

}  // namespace dv
