#pragma once
// A dialogue cut-scene: a full-screen picture with a dialogue strip at the bottom;
// each permitted tap shows the next line or runs that line's scripted step.
#include <functional>
#include <string>
#include <vector>

#include "engine/stage.h"

namespace dv {

class Shell;

struct DialogueLine {
    int speakerId = 0;
    int lineId = 0;
    // Runs on a tap instead of the plain advance; it moves the scene on itself.
    std::function<void()> func;
};

class Scene {
public:
    Scene(Shell& shell, int number) : shell_(shell), number_(number) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool visible = false;
    int dialoguePos = 1;  // from 1
    std::vector<DialogueLine> dialogue;
    std::string dialogueBg = "core/dialog.png";
    std::string displayBg;
    int padding = 15;
    int fontSize = 22;
    ObjectId bg = 0;
    ObjectId dialogueBgObj = 0;
    ObjectId textObj = 0;
    std::function<void()> before = [] {};
    std::function<void()> after = [] {};

    int number() const { return number_; }

    // Creates the pictures and the text object behind everything; not visible.
    void create(const std::string& background);
    void show();
    void hide();
    void updateText();
    void start();
    void restart();
    void next();
    void finish();

    // Replaces the scene picture by a fresh full-screen picture of `file`.
    void replaceBackground(const std::string& file);
    // Label to the front while the scene may be advanced, behind otherwise.
    void placeLabel();

private:
    Shell& shell_;
    int number_;
};

}  // namespace dv
