#pragma once
// Experiments: players who match a target are split into arms by a stable hash of
// their device id, each arm gets its own release, and when the experiment stops
// the kept arm's contents go to all of its players as the next version.
#include <optional>
#include <string>
#include <vector>

#include "tools/publish/server/database.h"
#include "tools/publish/server/releases.h"
#include "tools/publish/server/targeting.h"

namespace dv::publish::server {

struct ArmContents {
    std::string label, contents;
};

struct Arm {
    std::string label;
    long long version = 0;
};

struct Experiment {
    std::string game, name;
    long long startedAt = 0;
    std::optional<long long> stoppedAt, finalVersion;
    std::string keptArm;
    std::vector<Arm> arms;
    Target target;  // the experiment's own (arm -1)
};

// Names of experiments and arms: letters, digits, '-' and '_', at most 40.
bool isExperimentName(const std::string& name);

// Releases one version per arm, in one transaction. `target` says who takes part.
std::optional<std::vector<std::pair<std::string, ReleaseOutcome>>> startExperiment(
    Database& db, const Game& game, const std::string& name, const std::vector<ArmContents>& arms, Target target,
    long long now, std::string* why);
// Releases the kept arm's contents to all the experiment's players and closes it.
std::optional<ReleaseOutcome> stopExperiment(Database& db, const Game& game, const std::string& name,
                                             const std::string& keep, long long now, std::string* why);
std::vector<Experiment> listExperiments(Database& db, const std::string& game);
std::optional<Experiment> findExperiment(Database& db, const std::string& game, const std::string& name);

}  // namespace dv::publish::server
