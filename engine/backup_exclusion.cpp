#include "engine/backup_exclusion.h"

namespace dv {

namespace {
// Linux desktops have no system-wide cloud backup that files could opt out of.
constexpr const char* kNoFacility = "this system has no cloud backup to exclude files from";
}  // namespace

BackupAnswer excludeFromBackup(const std::filesystem::path&) { return {false, kNoFacility}; }
BackupAnswer backupExclusion(const std::filesystem::path&) { return {false, kNoFacility}; }

}  // namespace dv
