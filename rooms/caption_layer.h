#pragma once
// The captions drawn over a view: one plate per spot whose condition holds, naming
// it in the game's language, while the caption mode is "always".
#include <string>
#include <string_view>

#include "rooms/catalogue.h"

namespace dv::rooms {

class World;

// Hides every caption of the previous view, then brings the captions of `view`
// to the front.
void showCaptions(World& shell, const ViewDef& view);

// The caption text of a spot label in the game's language; the label itself for
// one without a message.
std::string captionText(const World& shell, std::string_view label);

}  // namespace dv::rooms
