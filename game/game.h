#pragma once
// The game shell as an application: builds the shell on the platform, runs the
// start-up sequence and describes its state for scripts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"

namespace dv {

class Shell;

class Game final : public Application {
public:
    // Fills the service calls of the context (the modules' operations and
    // callbacks); runs during start-up once the switch-off rules are applied.
    using ServiceWiring = std::function<void(Shell&)>;
    explicit Game(ServiceWiring wiring = {});
    ~Game() override;

    void start(Platform& platform) override;
    // view=<view> hand=<held> screen=<screen> scene=<n> message="<text>"
    // timer=<digits> alert="<title>"
    std::string describeState() const override;
    // The spots a tap would reach now, for the window's hover captions and outlines.
    std::vector<HoverTarget> hoverTargets() const override;
    // The current view's marks while its spots take the taps.
    std::vector<Rect> pictureWriting() const override;
    // The backbone's server.* settings must be well-formed.
    std::string settingsProblem(const Settings& settings) const override;
    // Passed on to the ad engine.
    void systemEvent(const std::string& type) override;
    // What the keyboard and gamepad focus can walk now.
    std::vector<FocusTarget> focusTargets() const override;
    CaptionMode captionMode() const override;
    void cycleCaptionMode() override;
    std::string speechOnNotice() const override;

    // The running shell, or nullptr before start().
    Shell* shell() { return shell_.get(); }
    const Shell* shell() const { return shell_.get(); }

private:
    ServiceWiring wiring_;
    std::unique_ptr<Shell> shell_;
};

// The parts of the start-up and the full reset, in the order the game runs them.
void resetGame(Shell& shell);
void processFullGameReset(Shell& shell);
void loadGame(Shell& shell);
void saveGame(Shell& shell);
std::string describeShellState(const Shell& shell);
// The backbone's configuration callback: a configuration with a greater version
// than the one in force is handed to processServerConfigurations; anything else is
// logged and ignored.
void onServerConfigReceived(Shell& shell, const std::string& versionText,
                            const std::string& config);

}  // namespace dv
