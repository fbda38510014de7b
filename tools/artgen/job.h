#pragma once
// A unit of generation: one output file and the function that writes it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dv::artgen {

struct Job {
    std::string name;  // path relative to the resource directory, e.g. "core/left.png"
    // Writes the file at `target` (the parent directory exists); false on failure,
    // with the reason appended to `error`.
    std::function<bool(const std::filesystem::path& target, std::string& error)> write;
};
using JobList = std::vector<Job>;

// The catalogues of what the game loads, each adding its jobs.
void addCoreArt(JobList& jobs);
void addItemArt(JobList& jobs);
void addHintArt(JobList& jobs);
void addPublisherArt(JobList& jobs);
void addNewsSampleArt(JobList& jobs);
void addCarouselIcons(JobList& jobs);
void addViewArt(JobList& jobs);
void addSounds(JobList& jobs);
// The program's icon at the sizes of the desktop icon theme.
inline constexpr int kIconSizes[] = {32, 48, 64, 128, 256};
void addIconArt(JobList& jobs);

}  // namespace dv::artgen
