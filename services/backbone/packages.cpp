// Content packages: download, proof by data key, unpacking into a folder named after
// the package, validation and removal.
#include <algorithm>
#include <system_error>

#include "engine/backup_exclusion.h"
#include "engine/zip_extractor.h"
#include "services/backbone/backbone.h"
#include "services/backbone/keys.h"
#include "services/backbone/package_index.h"

namespace dv::backbone {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultCarousel = "defaultcarousel";

// std::to_string gives six decimals, so 1500 becomes "1.500000" and is trimmed to "1.5", while
// 2000 loses its zeros and then the bare point to read "2".
std::string seconds(std::int64_t ms) {
    std::string s = std::to_string(ms / 1000.0);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// The leading dot keeps these folders apart from the packages' own, since isPackageId accepts
// letters and digits only.
constexpr std::string_view kUnpackingPrefix = ".unpacking-";

// Unpacking happens here first; only a valid package is moved into place.
fs::path unpackingFolder(const fs::path& storage, const std::string& id) {
    return storage / (std::string(kUnpackingPrefix) + id);
}

// The slash is part of the prefix, so for the id "news1" the file "news1/index.xml" passes while
// "news10/index.xml" and a bare "index.xml" do not. An empty list passes too; the missing index is
// then caught by packageProblem.
bool allInside(const std::vector<std::string>& files, const std::string& id) {
    for (const std::string& f : files)
        if (f.rfind(id + "/", 0) != 0) return false;
    return true;
}

PackageLimits packageLimits(const BackboneSettings& s) {
    return {s.maxPackageEntries, s.maxIndexBytes};
}

}  // namespace

fs::path Backbone::getFileDirectory(const BackboneInfo* info) {
    // The folder is chosen on the first call and kept, so later calls ignore info. That is why
    // methods without a BackboneInfo can pass nullptr and still get the same folder.
    if (!storage_) {
        const bool apple = (info && info->MARKET == "apple") || platform_.device.info().market == "apple";
        storage_ = apple ? platform_.files.cachesDir() : platform_.files.documentsDir();
    }
    return *storage_;
}

// Downloads and unpackings cut off by a killed process leave their temporaries; one
// copy of the game at a time uses the folder, so at start none of them is in use.
void Backbone::removeLeftovers(const fs::path& storage) const {
    removePartialDownloads(storage);
    for (const std::string& name : Files::list(storage))
        if (name.starts_with(kUnpackingPrefix) && name.size() > kUnpackingPrefix.size())
            Files::remove(storage / name);
}

std::string Backbone::archiveName(const std::string& id) const {
    return id == kDefaultCarousel ? "defaultcarousel.zip" : "server_" + id + ".zip";
}

// A refusal calls onFailure before this method returns; otherwise the outcome comes through the
// download's callback. That callback holds info by reference, so the caller must keep it alive
// until the package is unpacked or has failed.
void Backbone::getNewsOrCarouselContents(BackboneInfo& info, const std::string& id,
                                         const std::string& key, Success onSuccess,
                                         Failure onFailure) {
    initiateBackboneLibsAndConfigs(info);
    if (!isPackageId(id)) {
        // An id that is not a plain name must never become part of a path or address.
        log("BACKBONE: Downloading " + id + " from server...");
        onFailure("I cannot open the zip file - path failed.", id);
        return;
    }
    // A fetch that cannot be made also removes the archive and the folder already stored under
    // this id, so an earlier copy does not survive it.
    if (!serverUsable_ || !settings_.callHome) {
        // Nothing is fetched, so nothing says it is.
        const char* why = !settings_.callHome        ? ": the game is offline."
                          : settings_.baseUrl.empty() ? ": no server address is set."
                                                      : ": the server address is refused.";
        log("BACKBONE: Not downloading " + id + why);
        deleteZipAndContents(id);
        onFailure("I cannot open the zip file - file OPEN failed.", id);
        return;
    }
    log("BACKBONE: Downloading " + id + " from server...");
    const std::int64_t started = platform_.loop.nowMs();
    const fs::path file = getFileDirectory(&info) / ("server_" + id + ".zip");
    // The size limit is given to the client here and tested again in fetched on the file itself,
    // because the response is used for log lines only.
    platform_.http.download(
        settings_.baseUrl + "zippackages/" + id + ".zip", file, settings_.maxPackageBytes,
        [this, &info, id, key, started, onSuccess, onFailure](const HttpResponse& response) {
            noteRefusedDownload(id, response);
            fetched(info, id, key, started, onSuccess, onFailure);
        });
}

// The download's own report is not what decides (the file is), but the two ways the
// client refuses an answer deserve a line of their own.
void Backbone::noteRefusedDownload(const std::string& id, const HttpResponse& response) const {
    if (response.tooLarge)
        log("BACKBONE: server_" + id + ".zip was cut off at the " +
            std::to_string(settings_.maxPackageBytes) + " bytes a package may have.");
    else if (response.status >= 300 && response.status < 400)
        log("BACKBONE: " + id + ": the server answered with a redirect (status " +
            std::to_string(response.status) + "); packages come only from the server's own address.");
}

// Tests the downloaded file in steps that each rely on the one before: it exists, its size is
// within the limit, it can be read, and its data key matches. Only then is it unpacked.
void Backbone::fetched(BackboneInfo& info, const std::string& id, const std::string& key,
                       std::int64_t startedMs, Success onSuccess, Failure onFailure) {
    // Wraps the caller's callback so that the cleanup of the archive and folder comes before the
    // caller is told. It is also handed on to the unpacking step, so a failure there cleans up in
    // the same way.
    const Failure fail = [this, onFailure](const std::string& message, const std::string& pid) {
        deleteZipAndContents(pid);
        onFailure(message, pid);
    };
    const std::string name = "server_" + id + ".zip";
    const fs::path file = getFileDirectory(&info) / name;
    const auto size = Files::regularFileSize(file);
    if (!size) return fail("I cannot open the zip file - file OPEN failed.", id);
    // The size is tested before the read, so that an oversized archive is not loaded into memory.
    if (*size > settings_.maxPackageBytes) {
        log("BACKBONE: " + name + " is larger than the " + std::to_string(settings_.maxPackageBytes) +
            " bytes a package may have.");
        return fail("I cannot read the zip file.", id);
    }
    const auto bytes = Files::read(file);
    if (!bytes) return fail("I cannot read the zip file.", id);
    // A failed exclusion is only logged and does not stop the package from being used.
    if (info.MARKET == "apple") {
        const BackupAnswer mark = excludeFromBackup(file);
        log((mark.ok ? "BACKBONE: Successfully stopped iCloud sync for: "
                     : "BACKBONE: *ERROR* -> Unable to stop iCloud sync for: ") +
            name + ", msg: " + mark.message);
    }
    // The key is formed over the archive's raw bytes, so it can be checked before anything is
    // unpacked.
    if (!isValidDataFileKey(*bytes, key, settings_.dataKey, platform_.log))
        return fail("invalid data key provided.", id);
    log("BACKBONE: It took approx " + seconds(platform_.loop.nowMs() - startedMs) +
        " seconds to download " + id);
    uncompressLocalContent(info, id, onSuccess, fail);
}

// Adds no cleanup of its own on failure: the stored archive and folder are removed only when the
// callback passed in does so, as the one from fetched does.
void Backbone::uncompressLocalContent(BackboneInfo& info, const std::string& id,
                                      Success onSuccess, Failure onFailure) {
    initiateBackboneLibsAndConfigs(info);
    if (windowsPhone_) return unpackThroughHost(id, std::move(onSuccess), std::move(onFailure));
    unpackHere(info, id, std::move(onSuccess), std::move(onFailure));
}

void Backbone::unpackHere(BackboneInfo& info, const std::string& id, Success onSuccess,
                          Failure onFailure) {
    const fs::path storage = getFileDirectory(&info);
    const fs::path source = id == kDefaultCarousel ? defaultCarousel_ : storage / ("server_" + id + ".zip");
    const fs::path temp = unpackingFolder(storage, id);
    Files::remove(temp);
    const ZipLimits limits = packageZipLimits(settings_);
    platform_.zip.extract(
        platform_.loop, source, temp,
        [this, &info, id, storage, temp, onSuccess, onFailure](const ZipResult& result) {
            const auto failWith = [&](const std::string& message) {
                Files::remove(temp);
                onFailure(message, id);
            };
            if (!result.ok || !allInside(result.files, id)) {
                if (!result.error.empty()) log("BACKBONE: " + id + ": " + result.error);
                return failWith("Unzip failed.");
            }
            if (const auto problem = packageProblem(platform_.xml, temp / id, packageLimits(settings_))) {
                log("BACKBONE: " + id + ": " + *problem);
                return failWith("the file was unzippped but the content was invalid.");
            }
            Files::remove(storage / id);
            if (!Files::rename(temp / id, storage / id)) return failWith("Unzip failed.");
            Files::remove(temp);
            unpacked(info, id, result.files, onSuccess);
        },
        limits);
}

void Backbone::unpacked(BackboneInfo& info, const std::string& id,
                        const std::vector<std::string>& files, Success onSuccess) {
    // Success is reported before the housekeeping below, which therefore cannot turn it into a
    // failure.
    onSuccess(id);
    const fs::path storage = getFileDirectory(&info);
    if (info.MARKET == "apple") {
        const BackupAnswer mark = backupExclusion(storage / id);
        log("BACKBONE: (" + id + ") sync to iCloud status: " + (mark.ok ? "true" : "false") + " " +
            mark.message);
        // The listed names already begin with the id, so they are joined to storage and not to
        // storage / id.
        for (const std::string& f : files) excludeFromBackup(storage / f);
    }
    // The timer keeps only the id; the archive's name and folder are worked out again when it
    // fires.
    platform_.loop.after(100, [this, id] { deleteZipFileOnly(id); });
}

// The host is told only the archive's name, not a path, so the default carousel's archive is first
// moved or copied into the storage folder under the name that is sent.
void Backbone::unpackThroughHost(const std::string& id, Success onSuccess, Failure onFailure) {
    const fs::path storage = getFileDirectory(nullptr);
    std::string archive = "server_" + id + ".zip";
    if (id == kDefaultCarousel) {
        archive = "defaultcarousel.zip";
        Files::remove(storage / archive);
        if (!Files::rename(defaultCarousel_, storage / archive)) {
            // Resources may live on a read-only volume: a copy serves as well.
            Files::copy(defaultCarousel_, storage / archive);
        }
    }
    // The id in the event name keeps the answers of two packages apart.
    const std::string event = "unZipProgressEvent" + id;
    // Listening starts before the request is raised, so an answer given at once is not missed. The
    // first answer ends it.
    host_->listen(event, [this, id, event, onSuccess, onFailure](const HostFields& fields) {
        host_->unlisten(event);
        const auto progress = fields.find("progress");
        // Any report other than "error" counts as finished, and the contents of the folder then
        // decide between success and failure.
        const bool failed = progress != fields.end() && progress->second == "error";
        const bool ok = !failed && validateXMLandImagesPresentForNewsOrCarousel(id);
        if (ok) onSuccess(id);
        // The default carousel's archive is removed whatever the result. For other packages a
        // failed one is left to onFailure, which deletes it when it comes from fetched.
        if (ok || id == kDefaultCarousel)
            platform_.loop.after(100, [this, id] { deleteZipFileOnly(id); });
        if (failed) onFailure("Unzip failed.", id);
        else if (!ok) onFailure("the file was unzippped but the content was invalid.", id);
    });
    host_->raise("Native_UnZipfile", {{"zipFile", archive}, {"onCompletedEvent", event}});
}

bool Backbone::validateNewsOrCarouselContents(const std::string& id) {
    return validateXMLandImagesPresentForNewsOrCarousel(id);
}

bool Backbone::validateXMLandImagesPresentForNewsOrCarousel(const std::string& id) {
    if (!isPackageId(id)) return false;
    return !packageProblem(platform_.xml, getFileDirectory(nullptr) / id, packageLimits(settings_)).has_value();
}

void Backbone::deleteZipFileOnly(const std::string& id) {
    if (!isPackageId(id)) return;
    Files::remove(getFileDirectory(nullptr) / archiveName(id));
}

void Backbone::deleteZipAndContents(const std::string& id) {
    if (!isPackageId(id)) return;
    deleteZipFileOnly(id);
    const fs::path storage = getFileDirectory(nullptr);
    // Here the host removes the folder. Unpacking through the host makes no temporary folder, so
    // there is none to remove before returning.
    if (windowsPhone_) {
        host_->raise("Native_DeleteFolder", {{"folder", id}});
        return;
    }
    Files::remove(storage / id);
    Files::remove(unpackingFolder(storage, id));
}

void Backbone::removePackagesOtherThan(BackboneInfo& info, const std::vector<std::string>& keep) {
    if (windowsPhone_) return;  // the host keeps that folder
    const fs::path storage = getFileDirectory(&info);
    const auto kept = [&](const std::string& id) {
        return id == kDefaultCarousel || std::find(keep.begin(), keep.end(), id) != keep.end();
    };
    for (const std::string& name : Files::list(storage)) {
        // Only what a download leaves: a folder named like a package that holds an
        // index, or its archive. The storage folder holds the save file and more.
        std::string id = name;
        const bool archive = name.starts_with("server_") && name.ends_with(".zip");
        if (archive) id = name.substr(7, name.size() - 11);
        if (!isPackageId(id) || kept(id)) continue;
        if (!archive && !Files::isPlainFile(storage / id / "index.xml")) continue;
        log("BACKBONE: Removing " + id + ": the configuration in force does not name it.");
        deleteZipAndContents(id);
    }
}

}  // namespace dv::backbone
