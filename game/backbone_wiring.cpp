#include "game/backbone_wiring.h"

#include "game/game.h"
#include "game/service_modules.h"
#include "game/shell.h"

namespace dv {

std::string backboneSettingsProblem(const Settings& settings) {
    std::string error;
    return backbone::readBackboneSettings(settings, &error) ? "" : error;
}

void wireBackbone(Shell& shell) {
    GameContext& c = shell.context;
    if (!c.useBackbone) return;
    std::string error;
    auto settings = backbone::readBackboneSettings(shell.platform.settings, &error);
    if (!settings) {
        // The program refuses such settings before it starts; anything embedding the
        // game gets the same reason in the log and a game without the backbone.
        shell.log("BACKBONE: " + error + "; the backbone stays off.");
        c.useBackbone = false;
        return;
    }
    c.modules->backbone = std::make_unique<backbone::Backbone>(shell.platform, *settings);
    backbone::Backbone& module = *c.modules->backbone;
    c.modules->backboneInfo = &module.backboneDefautls;
    backbone::BackboneInfo& info = *c.modules->backboneInfo;
    info.CALL_HOME_TOKEN = c.SHORTCODE;
    info.GAME_SELECTED_LANG = shell.currentLanguage;
    info.CALL_HOME_VERSION = std::to_string(c.GAMEVERSION);
    info.ENABLED = settings->callHome;
    info.GAME_BUSINESS_MODEL = c.edition;
    info.MARKET = c.market;
    info.CURRENT_SERVER_CONFIGS = std::to_string(c.serverConfigVersion);
    info.SERVER_UPDATE_FUNC = [&shell](const std::string& version, const std::string& config) {
        onServerConfigReceived(shell, version, config);
    };

    c.services.callHome = [&module, &info](const std::string& primary,
                                           const std::string& secondary) {
        module.callHome(info, primary, secondary);
    };
    c.services.callHomeInitial = [&module, &info](const std::string& secondary) {
        module.callHomeInitial(info, secondary);
    };
    c.services.setCurrentServerConfigs = [&info](const std::string& version) {
        info.CURRENT_SERVER_CONFIGS = version;
    };
    c.processServerConfigurations = [&shell](const std::string& version,
                                             const std::string& config) {
        processServerConfigurations(shell, version, config);
    };
    // Fixes the package folder and clears what an earlier run left half-done there,
    // even in a run that never calls home.
    module.initiateBackboneLibsAndConfigs(info);
}

}  // namespace dv
