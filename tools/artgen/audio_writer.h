#pragma once
// Writes a finished buffer in the format its file name asks for: .wav (16-bit PCM),
// .mp3 (MPEG layer III) or .ogg (Vorbis). Output is byte-for-byte repeatable.
#include <filesystem>
#include <string>

#include "synth.h"

namespace dv::artgen {

bool writeSound(const Buffer& sound, const std::filesystem::path& target, std::string& error);

}  // namespace dv::artgen
