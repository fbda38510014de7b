#pragma once
// The pixels one display object covers when it is drawn alone, lit white, on an
// empty screen: where its glyphs really land, whatever the metrics of the face.
#include <optional>

#include "engine/geometry.h"
#include "engine/stage.h"
#include "engine/backend/sdl/screenshot.h"

namespace dv::test {

// The box around the lit pixels, or nullopt when nothing is drawn. Leaves every
// other object of the stage hidden and the object white.
std::optional<Rect> inkOfObject(Stage& stage, ObjectId id, sdl::SoftwareScreenshot& shot);

}  // namespace dv::test
