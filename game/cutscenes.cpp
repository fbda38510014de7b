/*
 * Fills the three scene records with their dialogue and scripts, and keeps the fire and smoke
 * layers moving. The scripts hang on hooks stored in the scenes (before, after and a func on
 * single dialogue lines), which run later and chain their steps through animator completions,
 * event loop timers and sound endings. A step that must play out clears flags.canAdvanceScene
 * first, and the last callback of its chain sets it again, so a chain that is cut short leaves the
 * player unable to go on. The hooks hold references to the Shell, which therefore has to outlive
 * them.
 */
#include "game/cutscenes.h"

#include <functional>
#include <initializer_list>
#include <vector>

#include "game/shell.h"

namespace dv {

namespace {

constexpr float kCentreX = kScreenWidth / 2.0f;

constexpr int kSheriff = 298;
constexpr int kPlayer = 299;
constexpr const char* kGunShot = "core/audioGunShot.wav";

// Moves through the positions one after another, then runs `done`.
void tweenChain(Shell& shell, ObjectId target, std::vector<std::pair<float, std::int64_t>> steps,
                std::size_t index, std::function<void()> done) {
    // The end of the list is also the way out for an empty one, where done runs at once. The test
    // on done matters because calling an empty std::function throws.
    if (index >= steps.size()) {
        if (done) done();
        return;
    }
    Tween tween;
    tween.x = steps[index].first;
    tween.durationMs = steps[index].second;
    // The next move starts from the completion of this one, so moves on the same object don't
    // overlap. The steps and done are captured by value because the caller's copies are gone by
    // then.
    tween.onComplete = [&shell, target, steps, index, done] {
        tweenChain(shell, target, steps, index + 1, done);
    };
    shell.platform.animator().to(target, std::move(tween), shell.platform.loop.nowMs());
}

void after(Shell& shell, std::int64_t ms, std::function<void()> fn) {
    shell.platform.loop.after(ms, std::move(fn));
}

void fade(Shell& shell, ObjectId target, float alpha, std::int64_t ms,
          std::function<void()> done = {}) {
    // Position is left unset, so a fade asks for a change of alpha alone. Without a done argument
    // an empty callback is handed on.
    Tween tween;
    tween.alpha = alpha;
    tween.durationMs = ms;
    tween.onComplete = std::move(done);
    shell.platform.animator().to(target, std::move(tween), shell.platform.loop.nowMs());
}

// An endless back-and-forth between two positions.
void loopBetween(Shell& shell, ObjectId target, float x1, float y1, std::int64_t ms1, float x2,
                 float y2, std::int64_t ms2) {
    // The first leg starts from wherever the object stands, so it can be called on a layer in
    // mid-drift. Nothing but the completions carries the loop on: once a leg is cancelled, it
    // takes another call to set the object moving again.
    Tween out;
    out.x = x1;
    out.y = y1;
    out.durationMs = ms1;
    out.onComplete = [&shell, target, x1, y1, ms1, x2, y2, ms2] {
        Tween back;
        back.x = x2;
        back.y = y2;
        back.durationMs = ms2;
        back.onComplete = [&shell, target, x1, y1, ms1, x2, y2, ms2] {
            loopBetween(shell, target, x1, y1, ms1, x2, y2, ms2);
        };
        shell.platform.animator().to(target, std::move(back), shell.platform.loop.nowMs());
    };
    shell.platform.animator().to(target, std::move(out), shell.platform.loop.nowMs());
}

void shakesAt(Shell& shell, std::initializer_list<std::int64_t> moments, int sceneNumber,
              bool labelAfter) {
    // Each moment counts from this call, not from the moment before it. A shake lasts 600 ms, so
    // shakes at 1000, 2000 and 3100 are over at 1600, 2600 and 3700 and don't run into one
    // another.
    for (const std::int64_t at : moments)
        after(shell, at, [&shell, sceneNumber, labelAfter] {
            shakeScene(shell, sceneNumber, labelAfter);
        });
}

void setText(Shell& shell, ObjectId id, const std::string& text) {
    if (DisplayObject* o = shell.platform.stage.get(id)) o->text = text;
}

// ------------------------------------------------------------------ scene 1

void setUpScene1(Shell& shell) {
    // A reference to the Shell's own scene: the hooks that capture s by reference reach
    // shell.scene1 itself and stay valid after this function returns.
    Scene& s = shell.scene1;
    s.create("98.jpg");
    s.dialogue = {{kSheriff, 300, {}}, {kPlayer, 301, {}}, {kSheriff, 302, {}},
                  {kPlayer, 303, {}},  {kSheriff, 304, {}}, {kPlayer, 305, {}},
                  {kSheriff, 306, {}}};
    s.before = [&shell, &s] {
        shell.lastScene = 1;
        shell.makeSound(kGunShot);
        // Closed until the timer at 3100 ms opens it again. Here the timer and not the end of the
        // sound lets the player go on, so the scene continues even if the shot isn't heard.
        shell.flags.canAdvanceScene = false;
        shakesAt(shell, {1000, 2000}, 1, false);
        after(shell, 3100, [&shell] {
            shakeScene(shell, 1, false);
            shell.toFront(shell.objects.sceneContinueLabel);
            shell.flags.canAdvanceScene = true;
        });
        // Order matters: the picture comes first, then the dialogue backing, then the text, so
        // that each ends up above the one before.
        shell.toFront(s.bg);
        shell.toFront(s.dialogueBgObj);
        shell.toFront(s.textObj);
        shell.toBack(shell.objects.sceneContinueLabel);
    };
    s.after = [&shell] {
        // A game restarted during the fire still carries the fire label.
        shell.countdown.useFirstLabel();
        // 1800 seconds, which the digits show as 30:00.
        shell.countdown.startFrom(1800);
        shell.countdown.show();
        shell.flags.gameTimer1State = 1;
    };
}

// ------------------------------------------------------------------ scene 2

void secondShotEnded(Shell& shell) {
    // Leads to the third line: dialoguePos counts from 1, so 3 stands for dialogue[2], message
    // 309. This is also where the lock set at the start of the first shot is lifted.
    Scene& s = shell.scene2;
    s.dialoguePos = 3;
    s.updateText();
    shell.flags.canAdvanceScene = true;
    shell.toFront(shell.objects.sceneContinueLabel);
}

// The shakes that went with the first shot bring the continue label forward when they end, so it
// is sent back again before the alert.
void firstShotEnded(Shell& shell) {
    shell.toBack(shell.objects.sceneContinueLabel);
    Alert alert;
    alert.title = shell.getMessage(315);
    alert.message = shell.getMessage(316);
    alert.buttons = {shell.getMessage(313), shell.getMessage(314)};
    // Both answers lead to the second shot; button 2 merely shows and speaks message 317 first.
    // The scene stays locked until that shot's sound has ended.
    alert.onButton = [&shell](int button) {
        if (button == 2) {
            setText(shell, shell.scene2.textObj, shell.getMessage(317));
            shell.speak(shell.getMessage(317));
        }
        // The shot drives the scene on, so it plays whatever the sound setting says.
        shell.platform.audio.playWithEnd(kGunShot, [&shell] { secondShotEnded(shell); });
        shakesAt(shell, {1000, 2000, 3100}, 2, true);
    };
    shell.platform.alerts.show(std::move(alert));
}

void setUpScene2(Shell& shell) {
    Scene& s = shell.scene2;
    s.create("98.jpg");
    s.dialogue = {{kSheriff, 307, {}}, {kPlayer, 308, {}}, {kSheriff, 309, {}},
                  {kPlayer, 310, {}}};
    // Runs from the second line, message 308. The lock taken here spans the first sound, the alert
    // and the second sound, and is released in secondShotEnded.
    s.dialogue[1].func = [&shell] {
        shell.flags.canAdvanceScene = false;
        shell.toBack(shell.objects.sceneContinueLabel);
        shell.platform.audio.playWithEnd(kGunShot, [&shell] { firstShotEnded(shell); });
        shakesAt(shell, {1000, 2000, 3100}, 2, true);
    };
    s.before = [&shell, &s] {
        shell.log("SETTING LAST KNOWN SCENE TO 2");
        shell.lastScene = 2;
        s.dialoguePos = 1;
        s.show();
        shell.toFront(shell.objects.sceneContinueLabel);
    };
    // Leaves the player in view 1 with the fire countdown at 1200 seconds, shown as 20:00. The
    // label is changed before the start, replacing the one scene 1 set.
    s.after = [&shell] {
        shell.view = 1;
        shell.flags.fireTimerState = 1;
        shell.countdown.useFireLabel();
        shell.countdown.startFrom(1200);
        shell.countdown.show();
    };
}

// ------------------------------------------------------------------ scene 3

void sceneBackground(Shell& shell, const std::string& file, int nextPos, bool newText) {
    // The backing and the text are raised after the picture is replaced, so the new picture can't
    // cover them. nextPos counts from 1 like dialoguePos.
    Scene& s = shell.scene3;
    s.replaceBackground(file);
    shell.toFront(s.dialogueBgObj);
    shell.toFront(s.textObj);
    s.dialoguePos = nextPos;
    if (newText) s.updateText();
}

// The fog takes 2000 ms to close, the pictures are exchanged behind it, and then fog and smoke
// clear. The player can go on about 8000 ms after the start, when the slowest fade ends.
void putOutFire(Shell& shell) {
    Scene& s = shell.scene3;
    ScreenObjects& o = shell.objects;
    shell.flags.canAdvanceScene = false;
    shell.toBack(o.sceneContinueLabel);
    shell.flags.fireTimerState = 0;
    shell.makeSound("core/fireext.wav");
    shell.toFront(o.fog);
    // Starts from clear whatever an earlier run left, so that the fade below has something to do.
    if (DisplayObject* fog = shell.platform.stage.get(o.fog)) fog->alpha = 0;
    fade(shell, o.fog, 1, 2000, [&shell, &s, &o] {
        s.replaceBackground("1.jpg");
        for (ObjectId id : {s.dialogueBgObj, s.textObj, o.smoke1, o.smoke2, o.fog})
            shell.toFront(id);
        fade(shell, o.fog, 0, 3000);
        fade(shell, o.smoke2, 0, 5000);
        // The longest of the three fades (6000 ms against 3000 and 5000) carries the completion,
        // so the second line appears once the other two are done.
        fade(shell, o.smoke1, 0, 6000, [&shell, &s] {
            shell.flags.canAdvanceScene = true;
            shell.toFront(shell.objects.sceneContinueLabel);
            s.dialoguePos = 2;
            s.updateText();
        });
    });
}

// Takes the place of an after hook, which scene 3 doesn't set. The countdown is halted rather than
// left to run out, so no expiry alert appears over the ending, and the view is set before
// displayImages composes it.
void endGame(Shell& shell) {
    Scene& s = shell.scene3;
    for (ObjectId id : {s.dialogueBgObj, s.textObj, s.bg}) shell.toBack(id);
    s.visible = false;
    shell.flags.sceneInProgress = false;
    s.hide();
    shell.countdown.halt();
    shell.view = 220;
    shell.makeSound("core/wwwlong.wav");
    if (shell.context.useCarousel) shell.context.services.drawCarousel(true, false);
    shell.callHome("milestone", "100");
    shell.displayImages();
    shell.toBack(shell.objects.sceneContinueLabel);
}

void setUpScene3(Shell& shell) {
    Scene& s = shell.scene3;
    s.create("core/scene3bg.jpg");
    s.dialogue = {{kPlayer, 329, {}}, {kPlayer, 330, {}}, {kPlayer, 330, {}},
                  {kPlayer, 330, {}}, {478, 479, {}}};
    // Each func moves the scene on by itself: the one on dialogue[0] ends at position 2, the next
    // three at 3, 4 and 5, and the last ends the game. Inserting a line means shifting these
    // indexes and positions together.
    s.dialogue[0].func = [&shell] { putOutFire(shell); };
    s.dialogue[1].func = [&shell] { sceneBackground(shell, "96.jpg", 3, true); };
    s.dialogue[2].func = [&shell] { sceneBackground(shell, "overview_83.jpg", 4, true); };
    s.dialogue[3].func = [&shell] { sceneBackground(shell, "core/playv2.jpg", 5, true); };
    s.dialogue[4].func = [&shell] { endGame(shell); };
    s.before = [&shell, &s] {
        shell.log("SETTING LAST KNOWN SCENE TO 3");
        shell.lastScene = 3;
        s.dialoguePos = 1;
        // An earlier run through the scene leaves its last picture in place, so the opening one is
        // put back.
        s.replaceBackground("core/scene3bg.jpg");
        s.show();
        shell.toFront(shell.objects.sceneContinueLabel);
    };
}

}  // namespace

void shakeScene(Shell& shell, int sceneNumber, bool labelToFrontAfter) {
    // The picture is looked up when the shake starts, not when it was scheduled. The five moves
    // take 4 x 100 + 200 = 600 ms, and the last one returns to the exact centre, so repeated
    // shakes don't shift the picture.
    const ObjectId bg = shell.scene(sceneNumber).bg;
    tweenChain(shell, bg,
               {{kCentreX + 30, 100}, {kCentreX - 30, 100}, {kCentreX + 40, 100},
                {kCentreX - 40, 100}, {kCentreX, 200}},
               0, [&shell, labelToFrontAfter] {
                   if (labelToFrontAfter) shell.toFront(shell.objects.sceneContinueLabel);
               });
}

int sceneStageView(int sceneNumber) {
    constexpr int kViews[] = {98, 196, 1};
    // The range test comes before the index, so a number outside 1 to 3 gives view 1 instead of
    // reading past the table; 2 gives 196.
    return sceneNumber >= 1 && sceneNumber <= 3 ? kViews[sceneNumber - 1] : 1;
}

void createScenes(Shell& shell) {
    Stage& stage = shell.platform.stage;
    // A reference, so the assignment below stores the id in the shell, where the scripts look it
    // up when they run. The label's text is fixed here, so the messages must be loaded first.
    ObjectId& label = shell.objects.sceneContinueLabel;
    label = stage.newText(shell.getMessage(248), 412, 610, 20);
    if (DisplayObject* o = stage.get(label)) o->color = Color{150, 150, 150};
    stage.toBack(label);
    setUpScene1(shell);
    setUpScene2(shell);
    setUpScene3(shell);
}

void createAmbientLayers(Shell& shell) {
    Stage& stage = shell.platform.stage;
    ScreenObjects& o = shell.objects;
    auto layer = [&stage](const char* file, float cx, float cy) {
        const ObjectId id = stage.newImage(file, kScreenWidth, kScreenHeight, cx, cy);
        stage.toBack(id);
        return id;
    };
    o.fire1 = layer("core/fire1.png", 512, 320);
    o.fire2 = layer("core/fire2.png", 517, 317);
    o.fog = layer("core/scene3fog.png", 512, 320);
    // Invisible until putOutFire fades it in.
    if (DisplayObject* fog = stage.get(o.fog)) fog->alpha = 0;
    o.smoke1 = layer("core/smoke1.png", 452, 320);
    o.smoke2 = layer("core/smoke2.png", 572, 320);
    startAmbientLoops(shell);
}

void startAmbientLoops(Shell& shell) {
    const ScreenObjects& o = shell.objects;
    // Without this a second call would leave two loops pulling at the same layer.
    for (const ObjectId id : {o.fire1, o.fire2, o.smoke1, o.smoke2})
        shell.platform.animator().cancelFor(id);
    // The second position of each loop is where createAmbientLayers placed the layer. The cycles
    // differ in length, 1250 and 1200 ms for the fire and 12000 and 16000 ms for the smoke, so the
    // layers drift out of step.
    loopBetween(shell, o.fire1, 515, 325, 450, 512, 320, 800);
    loopBetween(shell, o.fire2, 512, 320, 500, 517, 317, 700);
    loopBetween(shell, o.smoke1, 392, 320, 8000, 452, 320, 4000);
    loopBetween(shell, o.smoke2, 632, 320, 6000, 572, 320, 10000);
}

}  // namespace dv
