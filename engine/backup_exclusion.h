#pragma once
// Keeping downloaded files out of the system's cloud backup, where the system has one.
#include <filesystem>
#include <string>

namespace dv {

struct BackupAnswer {
    bool ok = false;
    std::string message;  // the system's own words
};

BackupAnswer excludeFromBackup(const std::filesystem::path& file);
// Whether the file is kept out of backups, as the system describes it.
BackupAnswer backupExclusion(const std::filesystem::path& file);

}  // namespace dv
