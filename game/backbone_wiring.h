#pragma once
// The backbone's place in the start-up: its settings record filled from the
// context, its calls installed, and the server configuration applied through it.
#include <string>

namespace dv {

class Settings;
class Shell;

// Why the backbone's settings cannot be used ("" when they can).
std::string backboneSettingsProblem(const Settings& settings);

void wireBackbone(Shell& shell);

// Applies a configuration string: validated by the backbone, stored and saved, then
// handed to the news, the ad engine and the carousel, whose packages are fetched
// when they are not on the device yet.
// Removes the downloaded packages that the configuration in force (the stored one,
// applied again at start) does not name; without one, leaves them.
void removeUnnamedPackages(Shell& shell);
void processServerConfigurations(Shell& shell, const std::string& versionText,
                                 const std::string& config);

}  // namespace dv
