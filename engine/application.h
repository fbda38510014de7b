#pragma once
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace dv {

struct Platform;
class Settings;

// A spot the player can act on right now, with a short name of the thing there.
// The window's desktop help shows the name on hover and outlines the spot while
// Tab is held.
struct HoverTarget {
    Rect rect;
    std::string label;
};

// What a backend runs: the game, or the engine's demonstration scene. The backend
// builds the Platform, calls start() once, then feeds touches, time and alert presses
// through the loop, the stage and the alerts until the run ends.
class Application {
public:
    virtual ~Application() = default;
    virtual void start(Platform& platform) = 0;
    // One line describing the state, written by the script command `print`.
    virtual std::string describeState() const = 0;
    // The spots a tap would act on now, in the order a tap tries them (the first
    // that holds the point is the one a tap there reaches). Only read, never acted
    // on: asking changes nothing.
    virtual std::vector<HoverTarget> hoverTargets() const { return {}; }
    // Why the settings cannot be used by this application, or "" when they can. The
    // backends ask before anything is written, and refuse to start on a reason.
    virtual std::string settingsProblem(const Settings&) const { return ""; }
    // The application's own events from the platform, such as "applicationResume"
    // when the app comes back to the foreground.
    virtual void systemEvent(const std::string& /*type*/) {}
};

}  // namespace dv
