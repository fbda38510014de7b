#pragma once
#include <map>
#include <string>

namespace dv::backbone {

// A configuration string cut into its pairs; keys sort in byte order, which is the
// order the configuration key is formed in.
using ServerRecord = std::map<std::string, std::string>;

}  // namespace dv::backbone
