#pragma once
#include <filesystem>

#include "engine/backend/backend.h"

namespace dv {

// Pictures of the whole game for looking it over at once: the intro, every view in
// its first state and in the variants its overlays and effects show, the spots of
// every view outlined, the inventory, a zoom screen, the hint screen and the three
// scenes, each a PNG in `dir`, plus contact sheets of thumbnails with captions
// (contact-sheet.png, contact-sheet-spots.png) and index.txt (file and caption per
// line). The game is put into each state directly, on a headless run. Returns the
// exit status: 0, or 1 when the run cannot start or a picture cannot be written.
int runGallery(const BackendOptions& options, const std::filesystem::path& dir);

}  // namespace dv
