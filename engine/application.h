#pragma once
#include <string>
#include <vector>

#include "engine/caption_mode.h"
#include "engine/geometry.h"

namespace dv {

struct Platform;
class Settings;

// A spot the player can act on right now, with a short name of the thing there.
// The window's desktop help shows the name on hover and outlines the spot while
// Tab is held.
struct HoverTarget {
    Rect rect;
    std::string label;     // the spot's name in the room tables ("poster")
    std::string caption;   // what the player reads: the name in the game's language
    std::string language;  // message-table code of the caption; empty: the default face
};

// A control a player without a pointer can move to and tap: the spot, the point a
// tap there uses, a caption that names it, and what it stands for when it is the
// screen's back button, its way into the inventory or into the hints (the keys
// Escape, I and H tap it wherever the focus is).
struct FocusTarget {
    enum class Role { Plain, Back, Inventory, Hints };
    Rect rect;
    Point tap;
    std::string caption;
    Role role = Role::Plain;
    friend bool operator==(const FocusTarget&, const FocusTarget&) = default;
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
    // Where the picture on screen carries what the player must read or see (a
    // poster's words, a puzzle's marks): what the help's name tags keep clear of.
    virtual std::vector<Rect> pictureWriting() const { return {}; }
    // Why the settings cannot be used by this application, or "" when they can. The
    // backends ask before anything is written, and refuse to start on a reason.
    virtual std::string settingsProblem(const Settings&) const { return ""; }
    // The application's own events from the platform, such as "applicationResume"
    // when the app comes back to the foreground.
    virtual void systemEvent(const std::string& /*type*/) {}
    // What a tap can act on now, screen by screen (views, inventory, hints, zoom,
    // cut-scenes), in any order; the alerts are the backend's own. Only read.
    virtual std::vector<FocusTarget> focusTargets() const { return {}; }
    // The captions' mode, and the next one (always, on hover, off, always...), for
    // the window's caption key.
    virtual CaptionMode captionMode() const { return CaptionMode::Off; }
    virtual void cycleCaptionMode() {}
    // What speech says as it is switched on, in the game's language.
    virtual std::string speechOnNotice() const { return "Speech on"; }
};

}  // namespace dv
