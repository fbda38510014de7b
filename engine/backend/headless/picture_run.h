#pragma once
// A headless run driven from code rather than a script: the headless runner's
// virtual clock, recorded sound and hand-offs and software screenshots, for tools
// that put an application into states and take pictures of them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/backend/backend.h"
#include "engine/backend/keys.h"
#include "engine/platform.h"

namespace dv {

class PictureRun {
public:
    // Builds the platform and starts the application. nullptr with *error set when
    // the session or the software renderer cannot be set up. A run without a
    // documents folder gets a temporary one, removed with the run.
    static std::unique_ptr<PictureRun> start(Application& app, BackendOptions options,
                                             std::string* error);
    ~PictureRun();
    PictureRun(const PictureRun&) = delete;
    PictureRun& operator=(const PictureRun&) = delete;

    Platform& platform();
    void tap(float x, float y);
    // Presses a key as the window does; the focus ring it shows is in the next shot
    // until a tap hides it.
    void key(Key key);
    // Hides the focus ring, as moving the mouse does.
    void pointerUsed();
    void wait(std::int64_t ms);
    // Draws the stage and the alerts into a PNG; with outlines, the desktop help's
    // outline of every spot the application offers. False (logged) on failure.
    bool shot(const std::filesystem::path& file, bool outlines = false);

    struct Impl;

private:
    explicit PictureRun(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace dv
