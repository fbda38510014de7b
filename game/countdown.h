#pragma once
// The one on-screen countdown: ticks once a second, colours and heartbeats as time
// runs short, pulses its digits, stands still while the inventory is open, and
// copies the remaining time into the flags so a relaunch resumes it.
#include <functional>
#include <string>

#include "engine/animator.h"
#include "engine/event_loop.h"
#include "engine/stage.h"

namespace dv {

class Shell;

class Countdown {
public:
    explicit Countdown(Shell& shell) : shell_(shell) {}
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    int startTime = 0;  // seconds a start or restart counts down from
    int curTime = 0;    // seconds left
    bool running = false;
    bool visible = false;  // marked by the composer; nothing else reads it
    TimerId refid = 0;     // pending tick
    float x = 420, y = 606;  // centre of the backing
    ObjectId textObj = 0;    // the digits
    ObjectId descObj = 0;    // the label
    ObjectId bgObj = 0;      // the backing picture
    std::function<void()> endFunc = [] {};  // at zero

    // Creates the three screen objects (once) and sets both times; not running.
    void create(int startSeconds);
    void updateText();
    // The digits and their label as the player sees them, to be read out.
    std::string announcement() const;
    // Whether the countdown's start has been read out since it last started.
    bool announced = true;
    void start();
    void realstart();
    void stop();
    void killit();
    void restart();
    // Stops the countdown where it stands, without the expiry alert.
    void halt();
    void show() { visible = true; }
    void hide() { visible = false; }
    void timerTick();
    void pulseTimeOut();
    void pulseTimeIn();

    // Label of the first countdown (message 319) at its normal place.
    void useFirstLabel();
    // Label of the fire countdown (message 320), 50 points right of `x`.
    void useFireLabel();
    // Starts the countdown from `seconds` (sets startTime first, as a start always
    // counts from startTime).
    void startFrom(int seconds);

    // Text of the digits: whole minutes, a colon, two-digit seconds.
    static std::string format(int seconds);

private:
    void colourAndHeartbeat();
    Shell& shell_;
};

}  // namespace dv
