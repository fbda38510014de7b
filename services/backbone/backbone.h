#pragma once
// The backbone module: reports game events to the publisher's server, checks the
// configurations it sends back, and fetches the content packages they name.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/host_events.h"
#include "engine/http_client.h"
#include "engine/platform.h"
#include "services/backbone/backbone_info.h"
#include "services/backbone/backbone_settings.h"
#include "services/backbone/call_home.h"
#include "services/backbone/server_record.h"

namespace dv::backbone {

class Backbone {
public:
    using Success = std::function<void(const std::string& id)>;
    using Failure = std::function<void(const std::string& message, const std::string& id)>;

    // host: the native host of a Windows Phone device; nullptr elsewhere.
    Backbone(Platform& platform, BackboneSettings settings, HostEvents* host = nullptr);
    Backbone(const Backbone&) = delete;
    Backbone& operator=(const Backbone&) = delete;

    // The module's own record; the game takes it as its backboneInfo.
    BackboneInfo backboneDefautls;

    void initiateBackboneLibsAndConfigs(const BackboneInfo& info);
    void callHome(BackboneInfo& info, const std::string& primary, const std::string& secondary);
    void callHomeInitial(BackboneInfo& info, const std::string& secondary);
    void quorvaneServerResponseOrError(const HttpResponse& response);
    std::optional<ServerRecord> parseAndValidateServerData(const std::string& text,
                                                           const BackboneInfo& info);

    // --- content packages
    std::filesystem::path getFileDirectory(const BackboneInfo* info);
    void getNewsOrCarouselContents(BackboneInfo& info, const std::string& id,
                                   const std::string& key, Success onSuccess, Failure onFailure);
    // Its failure callback takes the message first, like the fetch's.
    void uncompressLocalContent(BackboneInfo& info, const std::string& id, Success onSuccess,
                                Failure onFailure);
    bool validateNewsOrCarouselContents(const std::string& id);
    bool validateXMLandImagesPresentForNewsOrCarousel(const std::string& id);
    void deleteZipFileOnly(const std::string& id);
    void deleteZipAndContents(const std::string& id);
    // Removes every downloaded package (its folder and archive) but those of `keep`
    // and the built-in carousel: what the configuration in force no longer names
    // would otherwise pile up, one folder per release.
    void removePackagesOtherThan(BackboneInfo& info, const std::vector<std::string>& keep);

    // The values a report would carry now (the market rule applied to the record).
    ReportValues reportValues(BackboneInfo& info, const std::string& primary,
                              const std::string& secondary);
    bool onWindowsPhone() const { return windowsPhone_; }
    const std::string& windowsUniqueID() const { return windowsUniqueID_; }
    const BackboneSettings& settings() const { return settings_; }
    // False offline or without a usable server address: a fetch then only says why not.
    bool downloads() const { return serverUsable_ && settings_.callHome; }

private:
    bool serverUsable() const { return serverUsable_; }
    void log(const std::string& line) const { platform_.log.line(line); }
    void noteRefusedDownload(const std::string& id, const HttpResponse& response) const;
    void removeLeftovers(const std::filesystem::path& storage) const;
    void fetched(BackboneInfo& info, const std::string& id, const std::string& key,
                 std::int64_t startedMs, Success onSuccess, Failure onFailure);
    void unpackHere(BackboneInfo& info, const std::string& id, Success onSuccess,
                    Failure onFailure);
    void unpackThroughHost(const std::string& id, Success onSuccess, Failure onFailure);
    void unpacked(BackboneInfo& info, const std::string& id, const std::vector<std::string>& files,
                  Success onSuccess);
    std::string archiveName(const std::string& id) const;

    Platform& platform_;
    BackboneSettings settings_;
    HostEvents* host_;
    bool serverUsable_ = false;
    bool windowsPhone_ = false;
    std::string windowsUniqueID_;
    ServerUpdateFunc parentUpdateFunction_;
    bool FLAG_INITIATED_ = false;
    std::optional<std::filesystem::path> storage_;
    std::filesystem::path defaultCarousel_;
};

}  // namespace dv::backbone
