#pragma once
// The intro that every launch and every full reset plays: splash, loader, title
// screen and five prologue lines, drawn by the composer while introRunning.
namespace dv {

class Shell;

// The intro branch of the composer. Returns true when the intro has just ended and
// the composition goes on with the ordinary screen.
bool composeIntro(Shell& shell);
// Starts the loader (intro step 1) and composes.
void startLoader(Shell& shell);
// The step of the intro the loader runs for, the title screen, and the first step
// after the prologue.
inline constexpr int kIntroLoaderStep = 1;
inline constexpr int kIntroTitleStep = 3;
inline constexpr int kIntroEndStep = 9;

}  // namespace dv
