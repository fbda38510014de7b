#pragma once
// Start-up wiring of the house-news module: its settings, the game's two
// callbacks and the service calls the shell and the ad engine make.
namespace dv {

class Shell;

// Does nothing when news is switched off for this market.
void wireNews(Shell& shell);

}  // namespace dv
