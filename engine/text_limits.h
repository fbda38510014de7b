#pragma once
// How much text is laid out. Texts from outside the game's own resources (a news
// package's headlines and articles) can be of any length, and laying one out costs
// in proportion to its length and to the length of its longest cluster (a letter
// and the marks stacked on it), which the shaper takes whole. Beyond these limits a
// text is cut before layout: its end is left out, and so are the marks of a cluster
// past its limit.
#include <cstddef>
#include <optional>
#include <string>

namespace dv {

class Settings;

struct TextLimits {
    // A real headline is a few dozen characters and an article a few hundred.
    std::size_t maxChars = 2000;
    // A real cluster holds a few code points: an Indic conjunct or a family emoji
    // with its joiners and skin tones stays below 16.
    std::size_t maxClusterChars = 32;
};

// From the settings text.max_chars (1 to 1000000) and text.max_cluster_chars (1 to
// 1000), the defaults for those unset; nullopt with *error naming the setting when
// one is not a whole number in its range.
std::optional<TextLimits> readTextLimits(const Settings& settings, std::string* error);
// The same, or the defaults when any value is unusable.
TextLimits textLimits(const Settings& settings);

}  // namespace dv
