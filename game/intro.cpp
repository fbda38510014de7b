/*
 * Plays the intro as a series of steps held in introStep, with one step drawn per composition. The
 * splash moves on to the loader step, the loader composes again by timer until its limit is
 * passed, and the title step is entered once and then stays. Steps 4 to 8 are the prologue lines,
 * and from step 9 on composeIntro() clears introRunning and lets the ordinary screen be drawn.
 */
#include "game/intro.h"

#include "game/shell.h"

namespace dv {

namespace {

void setText(Shell& shell, ObjectId id, const std::string& text) {
    if (DisplayObject* o = shell.platform.stage.get(id)) o->text = text;
}

// Sets the loader step but asks for no new composition, so the splash stays until startLoader() or
// another composition comes.
void showSplash(Shell& shell) {
    shell.introStep = kIntroLoaderStep;
    shell.showImage("core/splash");
    shell.toFront(shell.objects.rightsNotice);
}

void loaderStep(Shell& shell) {
    if (shell.loaderTicks == 0) shell.showImage("core/splash3");
    ++shell.loaderTicks;
    if (shell.loaderTicks > shell.loaderTickLimit) {
        // Step 2 lasts for a single composition: showTitle() plays the sound and moves to step 3
        // at once. With a limit of 60, the loader turns 60 times and the 61st pass ends up here.
        shell.introStep = 2;
        shell.displayImages();
        return;
    }
    if (DisplayObject* loader = shell.platform.stage.get(shell.objects.loaderImage))
        loader->rotation += 10;
    shell.toFront(shell.objects.loaderImage);
    shell.toFront(shell.objects.loaderText);
    // A composition from elsewhere can come while a timer is waiting. Without the cancel, two
    // timers would keep each other's chain going and the loader would run too fast.
    shell.platform.loop.cancel(shell.loaderTimer);
    shell.loaderTimer = shell.platform.loop.after(35, [&shell] { shell.displayImages(); });
}

void drawTitleScreen(Shell& shell) {
    shell.showImage("core/splash2");
    shell.toFront(shell.objects.titleText);
    shell.toFront(shell.objects.continuePrompt);
    shell.toFront(shell.objects.rightsNotice);
}

void showTitle(Shell& shell) {
    shell.introStep = kIntroTitleStep;
    shell.makeSound("core/www.wav");
    drawTitleScreen(shell);
    if (const DisplayObject* title = shell.platform.stage.get(shell.objects.titleText))
        shell.speakScreenText(title->text);
    if (shell.context.useNews) shell.context.services.displayNewsIfEnoughTimeHasPassed();
}

void showPrologueLine(Shell& shell) {
    shell.showImage("core/prologueback");
    // Step 4 gives index 0 and step 8 gives index 4. An index past the list falls back to message
    // 0.
    const std::size_t index = static_cast<std::size_t>(shell.introStep - kIntroTitleStep - 1);
    const int id = index < shell.prologueMessageIds.size() ? shell.prologueMessageIds[index] : 0;
    setText(shell, shell.objects.prologueText, shell.getMessage(id));
    shell.speakScreenText(shell.getMessage(id));
    shell.toFront(shell.objects.prologueText);
    setText(shell, shell.objects.continuePrompt, shell.getMessage(248));
    shell.toFront(shell.objects.continuePrompt);
}

}  // namespace

bool composeIntro(Shell& shell) {
    const int step = shell.introStep;
    if (step <= 0) {
        showSplash(shell);
    } else if (step == kIntroLoaderStep) {
        loaderStep(shell);
    } else if (step == 2) {
        showTitle(shell);
    } else if (step == kIntroTitleStep) {
        // Nothing recomposes the title screen without a tap; if something does, it
        // shows the title screen again, without the sound or a news check.
        drawTitleScreen(shell);
    } else if (step < kIntroEndStep) {
        showPrologueLine(shell);
    } else {
        shell.introRunning = false;
        return true;
    }
    return false;
}

void startLoader(Shell& shell) {
    shell.loaderTimer = 0;
    shell.introStep = kIntroLoaderStep;
    shell.displayImages();
}

}  // namespace dv
