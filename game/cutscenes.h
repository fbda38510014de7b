#pragma once
// The three dialogue scenes with their scripted steps, and the fire, smoke and fog
// layers that play behind (or, during the fire, above) the views.
namespace dv {

class Shell;

// Creates the continue label, the three scenes and their scripts.
void createScenes(Shell& shell);
// Creates the ambient layers behind everything and starts their endless motion.
void createAmbientLayers(Shell& shell);
// (Re)starts the endless drift of the fire and smoke layers; a new game needs them
// moving again after something cancelled every animation.
void startAmbientLoops(Shell& shell);
// The view a scene plays over in the game, whose edges show beside the scene's
// picture: the street window, the street, the hall.
int sceneStageView(int sceneNumber);
// Shakes a scene's picture left and right; with labelToFrontAfter the continue
// label comes to the front once the picture is back in place.
void shakeScene(Shell& shell, int sceneNumber, bool labelToFrontAfter);

}  // namespace dv
