/*
 * Runs the countdown as a chain of one-shot timers: start resets the time and calls realstart,
 * which arms the first tick, and timerTick arms the next until zero, where stop calls endFunc. A
 * second, independent chain of tweens pulses the digits. The screen objects come from create; text
 * and colour updates skip objects that do not exist.
 */
#include "game/countdown.h"

#include "game/shell.h"

namespace dv {

namespace {
constexpr float kFireLabelShift = 50;
constexpr float kLabelLeft = 300;
constexpr float kDigitsLeft = 204;
}  // namespace

// Minutes are not capped or padded: 1800 gives "30:00", 65 gives "1:05", and a negative value
// gives "0:00".
std::string Countdown::format(int seconds) {
    if (seconds < 0) seconds = 0;
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// Safe to repeat: the objects are made on the first call, and later calls only reset times, label,
// text and colour.
void Countdown::create(int startSeconds) {
    Stage& stage = shell_.platform.stage;
    if (bgObj == 0) {
        bgObj = stage.newImage("core/clock_bg.png", 584, 68, x, y);
        textObj = stage.newText("", kDigitsLeft, y, 30, false, TextAlign::Left);
        descObj = stage.newText("", kLabelLeft, y, 32, false, TextAlign::Left);
    }
    startTime = startSeconds;
    curTime = startSeconds;
    running = false;
    useFirstLabel();
    if (DisplayObject* digits = stage.get(textObj)) {
        digits->text.clear();
        digits->color = Color{255, 255, 255};
    }
}

void Countdown::useFirstLabel() {
    if (DisplayObject* label = shell_.platform.stage.get(descObj)) {
        label->text = shell_.getMessage(319);
        label->align = TextAlign::Left;
        label->x = kLabelLeft;
    }
}

void Countdown::useFireLabel() {
    if (DisplayObject* label = shell_.platform.stage.get(descObj)) {
        // The fire label is longer: it is centred 50 points right of the backing's
        // centre instead of starting beside the digits.
        label->text = shell_.getMessage(320);
        label->align = TextAlign::Center;
        label->x = x + kFireLabelShift;
    }
}

std::string Countdown::announcement() const {
    const Stage& stage = shell_.platform.stage;
    const DisplayObject* digits = stage.get(textObj);
    const DisplayObject* label = stage.get(descObj);
    if (!digits || !label) return "";
    return digits->text + " " + label->text;
}

void Countdown::updateText() {
    if (DisplayObject* digits = shell_.platform.stage.get(textObj)) digits->text = format(curTime);
}

// Counts from startTime, because killit puts curTime back to it; a value set in curTime alone is
// lost.
void Countdown::start() {
    killit();
    shell_.platform.loop.cancel(refid);
    refid = 0;
    realstart();
}

void Countdown::startFrom(int seconds) {
    startTime = seconds;
    curTime = seconds;
    start();
}

// Goes on from curTime as it stands. No tick may be pending here, or two chains would count down
// together; start sees to that.
void Countdown::realstart() {
    running = true;
    announced = false;
    updateText();
    pulseTimeOut();
    refid = shell_.platform.loop.after(1000, [this] { timerTick(); });
}

// Ends the countdown with endFunc. timerTick has already cleared refid when it calls this.
void Countdown::stop() {
    running = false;
    endFunc();
}

void Countdown::killit() {
    running = false;
    curTime = startTime;
    // A tick still pending would count a stopped countdown down once more.
    shell_.platform.loop.cancel(refid);
    refid = 0;
}

void Countdown::restart() {
    curTime = startTime;
    start();
}

// Unlike killit, this keeps curTime, and unlike stop it does not call endFunc. The pulse goes on.
void Countdown::halt() {
    running = false;
    shell_.platform.loop.cancel(refid);
    refid = 0;
}

void Countdown::timerTick() {
    refid = 0;
    Flags& flags = shell_.flags;
    // A saved time of zero or less must still end in the expiry alert, not run on
    // below zero.
    if (curTime < 0) curTime = 0;
    // With the inventory open the ticks continue but take nothing off, so counting resumes without
    // a restart.
    if (!shell_.inventoryShown && curTime > 0) --curTime;
    if (flags.gameTimer1State == 1) flags.gameTimer1 = curTime;
    if (flags.fireTimerState == 1) flags.fireTimer = curTime;
    updateText();
    // endFunc runs inside stop, before the colouring below, which therefore sees whatever curTime
    // endFunc left.
    if (curTime == 0) stop();
    else if (running) refid = shell_.platform.loop.after(1000, [this] { timerTick(); });
    colourAndHeartbeat();
}

// The limits are inclusive: 301 is white, 300 yellow, 180 orange with the slow heartbeat, 60 red
// with the quick one. The sound is requested on each tick within its range, also while the
// inventory is open.
void Countdown::colourAndHeartbeat() {
    Color colour{255, 255, 255};
    const char* heartbeat = nullptr;
    if (curTime <= 60) {
        colour = {255, 0, 0};
        heartbeat = "core/heartbeatquick.wav";
    } else if (curTime <= 180) {
        colour = {255, 128, 0};
        heartbeat = "core/heartbeat.wav";
    } else if (curTime <= 300) {
        colour = {255, 255, 0};
    }
    if (DisplayObject* digits = shell_.platform.stage.get(textObj)) digits->color = colour;
    if (heartbeat) shell_.makeSound(heartbeat);
}

void Countdown::pulseTimeOut() {
    Animator& animator = shell_.platform.animator();
    // One pulse chain at a time, however often the countdown is started.
    animator.cancelFor(textObj);
    Tween tween;
    tween.fontSize = 30;
    tween.durationMs = 3000;
    tween.onComplete = [this] { pulseTimeIn(); };
    animator.to(textObj, std::move(tween), shell_.platform.loop.nowMs());
}

// Needs no cancel, as it runs when the previous tween has completed. The two halves call each
// other, giving a six-second cycle.
void Countdown::pulseTimeIn() {
    Tween tween;
    tween.fontSize = 26;
    tween.durationMs = 3000;
    tween.onComplete = [this] { pulseTimeOut(); };
    shell_.platform.animator().to(textObj, std::move(tween), shell_.platform.loop.nowMs());
}

}  // namespace dv
