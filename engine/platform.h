#pragma once
#include "alerts.h"
#include "animator.h"
#include "audio.h"
#include "device.h"
#include "event_loop.h"
#include "files.h"
#include "http_client.h"
#include "logger.h"
#include "settings.h"
#include "speech.h"
#include "stage.h"
#include "system_services.h"
#include "xml_reader.h"
#include "zip_extractor.h"

namespace dv {

// Everything the game and the services may use of the machine, handed down as one
// record of references. The backend (window or headless) owns the objects.
struct Platform {
    EventLoop& loop;
    Stage& stage;
    Alerts& alerts;
    Audio& audio;
    Device& device;
    Files& files;
    HttpClient& http;
    SystemServices& system;
    Settings& settings;
    Logger& log;
    // Platforms without speech (tools, most tests) need not name one.
    Speech& speech = silentSpeech();
    // Nor need those that read no lists and unpack no packages.
    const XmlReader& xml = unreadableXml();
    ZipExtractor& zip = noZipExtractor();

    Animator& animator() const { return loop.animator(); }
};

}  // namespace dv
