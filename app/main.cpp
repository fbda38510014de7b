/*
 * Picks what the program does from the parsed options: end at once, print the hotspots, write the
 * gallery, or run an application with or without a window. The order matters: printing hotspots
 * comes before the search for resources, so it works without them, and the gallery takes
 * precedence over --demo and --headless.
 */
#include <iostream>
#include <memory>

#include "app/command_line.h"
#include "app/demo_scene.h"
#include "app/gallery.h"
#include "app/resource_locator.h"
#include "engine/backend/backend.h"
#include "game/game.h"
#include "rooms/hotspot_dump.h"

namespace {

// THE PLACE WHERE THE GAME IS CONSTRUCTED: the game, or with `demo` the
// demonstration scene.
std::unique_ptr<dv::Application> makeApplication(bool demo) {
    if (demo) return std::make_unique<dv::DemoScene>();
    return std::make_unique<dv::Game>();
}

}  // namespace

int main(int argc, char** argv) {
    dv::CommandLine cl = dv::parseCommandLine(argc, argv);
    if (cl.exitStatus) return *cl.exitStatus;
    if (cl.hotspots) {
        dv::rooms::printHotspots(std::cout);
        return 0;
    }
    dv::BackendOptions& options = cl.backend;
    if (!cl.resourcesGiven) {
        const auto exe = dv::currentExecutable();
        options.resourceDir = dv::findResources(exe);
        if (options.resourceDir.empty()) {
            std::cerr << "dustvale: cannot find the resources (looked in";
            // Built from the same path as the search, so the message names exactly the folders
            // tried.
            for (const auto& c : dv::resourceCandidates(exe)) std::cerr << ' ' << c.string();
            std::cerr << "); pass --resources DIR" << std::endl;
            return 1;
        }
    }
    if (!cl.galleryDir.empty()) return dv::runGallery(options, cl.galleryDir);
    const auto app = makeApplication(cl.demo);
    return options.headless ? dv::runHeadless(*app, options) : dv::runWindow(*app, options);
}
