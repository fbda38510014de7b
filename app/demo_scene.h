#pragma once
#include <string>

#include "engine/application.h"
#include "engine/stage.h"

namespace dv {

// A small scene that exercises the whole stack before the game exists: a picture, a
// title in bold over a line in the normal face, a rounded panel that slides and fades
// in, and a button that opens a two-button alert whose answer is shown.
class DemoScene final : public Application {
public:
    void start(Platform& platform) override;
    // "demo tapped=N alert=<title or -> answer=<button or -> slide=<running or done>"
    std::string describeState() const override;

    // The button's centre and size, for scripts and tests.
    static constexpr float kButtonX = 512, kButtonY = 385, kButtonW = 320, kButtonH = 64;

private:
    void openAlert();
    void showAnswer(int button);

    Platform* platform_ = nullptr;
    ObjectId answerText_ = 0;
    int tapped_ = 0;
    int answer_ = 0;
    bool slideDone_ = false;
};

}  // namespace dv
