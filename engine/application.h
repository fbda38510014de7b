#pragma once
#include <string>

namespace dv {

struct Platform;

// What a backend runs: the game, or the engine's demonstration scene. The backend
// builds the Platform, calls start() once, then feeds touches, time and alert presses
// through the loop, the stage and the alerts until the run ends.
class Application {
public:
    virtual ~Application() = default;
    virtual void start(Platform& platform) = 0;
    // One line describing the state, written by the script command `print`.
    virtual std::string describeState() const = 0;
};

}  // namespace dv
