#pragma once
// Unpacking on a worker thread of its own per archive, so the loop goes on meanwhile;
// the completion runs on the loop, on a later turn (the loop's pollers report it as
// outstanding work until then).
#include "engine/zip_extractor.h"

namespace dv {

ZipExtractor& threadedZipExtractor();

}  // namespace dv
