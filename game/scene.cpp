#include "game/scene.h"

#include "game/shell.h"

namespace dv {

void Scene::create(const std::string& background) {
    Stage& stage = shell_.platform.stage;
    displayBg = background;
    visible = false;
    dialoguePos = 1;
    bg = stage.newImage(displayBg, kScreenWidth, kScreenHeight, kScreenWidth / 2.0f,
                        kScreenHeight / 2.0f);
    dialogueBgObj = stage.newImage(dialogueBg, 1024, 119, 512, 580.5f);
    // The same margin on every side, so right-aligned lines keep off the edge too.
    const float inset = static_cast<float>(padding);
    textObj = stage.newTextBox("", inset, 521 + inset, 1024 - 2 * inset, 119 - 2 * inset,
                               static_cast<float>(fontSize));
    for (ObjectId id : {bg, dialogueBgObj, textObj}) stage.toBack(id);
}

void Scene::show() {
    shell_.toFront(bg);
    shell_.toFront(dialogueBgObj);
    shell_.toFront(textObj);
    placeLabel();
}

void Scene::hide() {
    for (ObjectId id : {bg, dialogueBgObj, textObj, shell_.objects.sceneContinueLabel})
        shell_.toBack(id);
}

void Scene::placeLabel() {
    if (shell_.flags.canAdvanceScene) shell_.toFront(shell_.objects.sceneContinueLabel);
    else shell_.toBack(shell_.objects.sceneContinueLabel);
}

void Scene::updateText() {
    DisplayObject* text = shell_.platform.stage.get(textObj);
    if (!text) return;
    if (dialoguePos < 1 || dialoguePos > static_cast<int>(dialogue.size())) {
        text->text.clear();
        return;
    }
    const DialogueLine& line = dialogue[static_cast<std::size_t>(dialoguePos - 1)];
    text->text = shell_.getMessage(line.speakerId) + ": " + shell_.getMessage(line.lineId);
    shell_.speak(text->text);
}

void Scene::start() {
    dialoguePos = 1;
    // A scene starts with no step in flight, so nothing holds its taps back unless
    // `before` starts one. A game saved during a step (and resumed from the first
    // line) would otherwise never take a tap again.
    shell_.flags.canAdvanceScene = true;
    before();
    shell_.flags.sceneInProgress = true;
    visible = true;
    updateText();
    placeLabel();
}

void Scene::restart() {
    dialoguePos = 1;
    start();
}

void Scene::next() {
    const bool inRange = dialoguePos >= 1 && dialoguePos <= static_cast<int>(dialogue.size());
    if (inRange && dialogue[static_cast<std::size_t>(dialoguePos - 1)].func) {
        // Copied: the step may replace the dialogue's own entries.
        const std::function<void()> step = dialogue[static_cast<std::size_t>(dialoguePos - 1)].func;
        step();
        // A step that ends the scene has put the label away itself.
        if (visible) placeLabel();
        return;
    }
    if (dialoguePos < static_cast<int>(dialogue.size())) {
        ++dialoguePos;
        updateText();
    } else {
        finish();
    }
    placeLabel();
}

void Scene::finish() {
    Alert alert;
    alert.title = shell_.getMessage(311);
    alert.message = shell_.getMessage(312);
    alert.buttons = {shell_.getMessage(313), shell_.getMessage(314)};
    alert.onButton = [this](int button) {
        if (button == 1) {
            restart();
            return;
        }
        visible = false;
        shell_.flags.sceneInProgress = false;
        hide();
        after();
        shell_.displayImages();
    };
    shell_.platform.alerts.show(std::move(alert));
}

void Scene::replaceBackground(const std::string& file) {
    Stage& stage = shell_.platform.stage;
    stage.remove(bg);
    bg = stage.newImage(file, kScreenWidth, kScreenHeight, kScreenWidth / 2.0f,
                        kScreenHeight / 2.0f);
}

}  // namespace dv
