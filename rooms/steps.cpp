/*
 * Carries out a hotspot row's steps in order on the shell: the verb picks a World operation or a
 * direct write to the shared state, and the step's other fields supply the arguments. Later steps
 * see what earlier ones changed. Results such as pickupItem's false are ignored, so the rest of
 * the row still runs.
 */
#include "rooms/steps.h"

#include <string_view>

#include "rooms/world.h"
#include "rooms/puzzles.h"
#include "rooms/state_access.h"

namespace dv::rooms {
namespace {

constexpr int kCigarMessage = 388;

// The first message wins: while text is pending, a later one is dropped. Verb::Force uses
// setMessage to replace it instead.
void say(World& shell, int message) {
    if (shell.pendingMessage.empty()) shell.pendingMessage = shell.getMessage(message);
}

void toggleSound(World& shell) {
    // Flipped first, because the noise is silent while soundOn is false.
    shell.soundOn = !shell.soundOn;
    if (shell.soundOn) shell.makeAudioOnNoise();
    shell.drawAudioIcon();
}

}  // namespace

void runStep(World& shell, const Step& step) {
    switch (step.verb) {
        case Verb::Goto: shell.view = step.n; break;
        case Verb::Say: say(shell, step.n); break;
        case Verb::Force: shell.setMessage(step.n); break;
        case Verb::Pickup: shell.pickupItem(step.a); break;
        case Verb::Replace: shell.replaceItem(step.a, step.b); break;
        case Verb::Remove: shell.removeItem(step.a); break;
        case Verb::MarkFound: shell.items[step.a].found = true; break;
        case Verb::SetFlag: writeFlag(shell, step.flag, step.n); break;
        case Verb::Play:
            if (std::string_view(step.a) == kClickSound) {
                shell.makeClickNoise();
            } else {
                shell.makeSound(step.a);
            }
            break;
        case Verb::LightCigar:
            // Only an unlit cigar in the hand is exchanged; the message is offered either way.
            if (shell.handHolding == "cigarunlit") shell.replaceItem("cigarunlit", "cigarlit");
            say(shell, kCigarMessage);
            break;
        case Verb::Scene: shell.startScene(step.n); break;
        case Verb::SoundToggle: toggleSound(shell); break;
        case Verb::Call: runNamedStep(shell, step.call, step.n); break;
    }
}

void runSteps(World& shell, const Hotspot& row) {
    for (std::uint8_t i = 0; i < row.stepCount; ++i) runStep(shell, row.steps[i]);
}

}  // namespace dv::rooms
