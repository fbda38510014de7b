#pragma once
// The game's side of the carousel of more games: the module, its settings and
// texts, the end-of-game panel's buttons and the call-home report.

namespace dv {

class Shell;

// Creates the module and fills carouselSettings, the module's texts and callbacks
// and the carousel entries of the service calls; installs resetCarousel.
void wireCarousel(Shell& shell);
// The end-of-game panel's ids, picture and buttons, and their texts.
void resetCarousel(Shell& shell);

}  // namespace dv
