// The view pictures and their overlays.
#include "job.h"

namespace dv::artgen {

void addViewArt(JobList&) {}

}  // namespace dv::artgen
