/*
 * Writes entries held in memory to a zip archive, replacing what the path held before. Entries are
 * only queued at first; libzip reads their bytes and writes the file in zip_close, so a failure
 * while adding discards the queue and leaves an existing file as it was.
 */
#include <sys/stat.h>
#include <zip.h>

#include "engine/zip_writer.h"

namespace dv {

namespace {

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// The Unix mode goes in the upper 16 bits: a plain file's octal 100644 is 0x81A4, stored as
// 0x81A40000. The symlink flag wins over a trailing slash.
std::uint32_t unixAttributes(const ZipEntry& e) {
    const bool folder = !e.name.empty() && e.name.back() == '/';
    const mode_t mode = e.symlink ? (S_IFLNK | 0777) : folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    return static_cast<std::uint32_t>(mode) << 16;
}

bool addEntry(zip_t* za, const ZipEntry& e, std::string* error) {
    zip_int64_t index = -1;
    if (!e.symlink && !e.name.empty() && e.name.back() == '/') {
        index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        // The archive keeps a pointer to the bytes until zip_close, which the caller's
        // vector outlives.
        zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        if (src == nullptr) return fail(error, "cannot buffer entry " + e.name);
        // With the overwrite flag, a later entry of the same name replaces the earlier one.
        index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // libzip takes over the source only when the add succeeds.
        if (index < 0) zip_source_free(src);
    }
    if (index < 0) return fail(error, "cannot add entry " + e.name + ": " + zip_strerror(za));
    if (zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, unixAttributes(e)) != 0)
        return fail(error, "cannot set attributes of " + e.name);
    return true;
}

}  // namespace

bool writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
              std::string* error) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (za == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const std::string reason = std::string("cannot create archive: ") + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return fail(error, reason);
    }
    for (const ZipEntry& e : entries) {
        if (!addEntry(za, e, error)) {
            zip_discard(za);
            return false;
        }
    }
    if (zip_close(za) != 0) {
        // A failed zip_close leaves the archive open, and its error text must be copied before the
        // discard frees it.
        const std::string reason = std::string("cannot write archive: ") + zip_strerror(za);
        zip_discard(za);
        return fail(error, reason);
    }
    return true;
}

}  // namespace dv
