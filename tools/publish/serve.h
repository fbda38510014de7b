#pragma once
#include <string>
#include <vector>

namespace dv::publish {

// dustvale-publish serve --root DIR [--port N] [--answer FILE] [--settings F]
//                        [--fault MODE] [--fault-on reports|packages|all]
// Serves call-home reports and packages on 127.0.0.1 until interrupted. Returns the
// process exit status.
int runServe(const std::vector<std::string>& args);

}  // namespace dv::publish
