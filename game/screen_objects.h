#pragma once
// The lasting display objects of the shell, created once at start-up.
namespace dv {

class Shell;

// The rights line, behind everything; its year range ends with the device's year.
void createRightsNotice(Shell& shell);
// Splash picture, controls, audio icon, message board, intro texts, inventory
// buttons and the four borders, in that order.
void createScreenObjects(Shell& shell);

}  // namespace dv
