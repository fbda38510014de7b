#pragma once
// What the page draws for one frame: the display list, the top alert and the overlays
// over them as a JSON array of drawing steps, in the 1024x640 virtual screen.
//   {"k":"i", "f":file, "x","y","w","h" (centre and size), "r" (degrees), "a" (alpha), "c" (tint)}
//   {"k":"r", ... "rad" (corner radius)}
//   {"k":"t", "s":text, "z" size, "b" bold, "wr" wrapped, "al" 0 left 1 centre 2 right,
//    "l" language, "mw" max width, "ink" ink-centred, "mid" centred in its box}
#include <initializer_list>
#include <string>

#include "engine/alerts.h"
#include "engine/backend/frame_tracker.h"
#include "engine/stage.h"

namespace dv::web {

// Objects under an opaque picture that covers the whole screen are left out: they
// would only be painted over, and their pictures need not be fetched.
std::string describeFrame(const Stage& stage, const Alerts& alerts, const OpaquePicture& opaque,
                          std::initializer_list<const Stage*> overlays = {});

}  // namespace dv::web
