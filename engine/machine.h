#pragma once
// The objects behind a Platform, owned together, for a program that drives the
// engine by hand (tests, benchmarks, fuzz targets): a virtual clock, recorded sound
// and hand-offs, default settings, no network unless given a client, and the log's
// lines kept unless given a sink. The members are declared so that each outlives
// what refers to it. A real run's counterpart is the backend's session.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/clock.h"
#include "engine/platform.h"
#include "engine/recording_audio.h"

namespace dv {

struct MachineParts {
    Files files;
    Device device{DeviceInfo{}, 1767225600, 7, false};
    std::filesystem::path soundDir;  // where the recorded sounds are looked up
    // None: a client that sends nothing and never answers.
    std::function<std::unique_ptr<HttpClient>(EventLoop&)> makeHttp = {};
    const XmlReader& xml = unreadableXml();
    ZipExtractor& zip = noZipExtractor();
    Logger::Sink logSink = {};  // none: every line is kept in `lines`
};

class Machine {
public:
    explicit Machine(MachineParts parts);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    VirtualClock clock;
    EventLoop loop{clock};
    Stage stage;
    Animator animator{stage};
    Alerts alerts{loop};
    RecordingAudio audio;
    Device device;
    Files files;
    std::unique_ptr<HttpClient> http;
    RecordingSystemServices system;
    Settings settings;
    std::vector<std::string> lines;
    Logger log;
    Platform platform;
};

}  // namespace dv
