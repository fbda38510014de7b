/*
 * Keeps experiments as rows in two tables, experiments and experiment_arms, and leaves the making
 * of versions to releaseWithin. Starting checks the names first, then writes in one transaction:
 * the experiment row, then a release and a linking row for each arm. Stopping loads the experiment
 * through findExperiment, finds the kept arm's contents and releases them in a transaction of its
 * own. A refusal comes back as nullopt with the reason in *why; a thrown error rolls the
 * transaction back and goes on to the caller.
 */
#include "tools/publish/server/experiments.h"

#include <algorithm>
#include <set>

namespace dv::publish::server {

namespace {

bool refuse(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

// Runs inside catch blocks that rethrow: a DatabaseError from a failing ROLLBACK would otherwise
// replace the error that led there.
void rollBackQuietly(Database& db) {
    try {
        db.run("ROLLBACK");
    } catch (const DatabaseError&) {
    }
}

bool validArms(const std::vector<ArmContents>& arms, std::string* why) {
    if (arms.size() < 2) return refuse(why, "an experiment needs at least two arms (--arm A=\"...\" --arm B=\"...\")");
    std::set<std::string> seen;
    for (const ArmContents& a : arms) {
        if (!isExperimentName(a.label))
            return refuse(why, "arm name \"" + a.label + "\": use letters, digits, '-' and '_' (at most 40)");
        // Labels compare exactly, so "A" and "a" count as two arms.
        if (!seen.insert(a.label).second) return refuse(why, "arm " + a.label + " is named twice");
    }
    return true;
}

// Reads columns by position, in the order of kExperimentColumns. NULL in stopped_at or
// final_version leaves that optional empty, which is how a running experiment is told from a
// stopped one.
Experiment fromRow(const Row& r) {
    Experiment e;
    e.game = r[0].value_or("");
    e.name = r[1].value_or("");
    e.startedAt = std::stoll(r[2].value_or("0"));
    if (r[3]) e.stoppedAt = std::stoll(*r[3]);
    e.keptArm = r[4].value_or("");
    if (r[5]) e.finalVersion = std::stoll(*r[5]);
    return e;
}

// Arms come back in the order startExperiment was given them. Their targets differ only in the arm
// number, so the first arm's release supplies the experiment's target, with -1 in place of its arm
// number.
void loadArms(Database& db, Experiment& e) {
    for (const Row& r : db.query("SELECT label, version FROM experiment_arms WHERE game = $1 AND name = $2 ORDER BY arm",
                                 {text(e.game), text(e.name)}))
        e.arms.push_back({r[0].value_or(""), std::stoll(r[1].value_or("0"))});
    if (e.arms.empty()) return;
    e.target = releaseTarget(db, e.game, e.arms.front().version).value_or(Target{});
    e.target.arm = -1;
}

// fromRow indexes these columns 0 to 5; a change of order here needs the same change there.
constexpr const char* kExperimentColumns = "game, name, started_at, stopped_at, kept_arm, final_version";

}  // namespace

bool isExperimentName(const std::string& name) {
    return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::optional<std::vector<std::pair<std::string, ReleaseOutcome>>> startExperiment(
    Database& db, const Game& game, const std::string& name, const std::vector<ArmContents>& arms, Target target,
    long long now, std::string* why) {
    if (!isExperimentName(name)) {
        *why = "experiment name \"" + name + "\": use letters, digits, '-' and '_' (at most 40)";
        return std::nullopt;
    }
    if (!validArms(arms, why)) return std::nullopt;
    target.experiment = name;
    target.arms = static_cast<int>(arms.size());
    // Outside the try, since there is nothing to roll back until the transaction has begun.
    beginReleases(db);
    try {
        // Stopped experiments count as well, so a name can't be used again within a game.
        if (scalar(db, "SELECT count(*) FROM experiments WHERE game = $1 AND name = $2", {text(game.id), text(name)})) {
            db.run("ROLLBACK");
            *why = "game " + game.id + " has an experiment " + name + " already; pick another name";
            return std::nullopt;
        }
        db.run("INSERT INTO experiments (game, name, started_at) VALUES ($1, $2, $3)",
               {text(game.id), text(name), integer(now)});
        std::vector<std::pair<std::string, ReleaseOutcome>> released;
        for (std::size_t i = 0; i < arms.size(); ++i) {
            // Arm numbers start at 0: three arms are released as 0, 1 and 2, with target.arms at 3
            // throughout.
            target.arm = static_cast<int>(i);
            const auto outcome = releaseWithin(db, game, arms[i].contents, std::nullopt, now, target, why);
            if (!outcome) {
                // Undoes the experiment row and the arms released so far: if the second of three
                // is refused, the first one's version goes too.
                db.run("ROLLBACK");
                *why = "arm " + arms[i].label + ": " + *why;
                return std::nullopt;
            }
            db.run("INSERT INTO experiment_arms (game, name, arm, label, version) VALUES ($1, $2, $3, $4, $5)",
                   {text(game.id), text(name), integer(static_cast<long long>(i)), text(arms[i].label),
                    integer(outcome->version)});
            released.emplace_back(arms[i].label, *outcome);
        }
        db.run("COMMIT");
        return released;
    } catch (...) {
        rollBackQuietly(db);
        throw;
    }
}

std::optional<ReleaseOutcome> stopExperiment(Database& db, const Game& game, const std::string& name,
                                             const std::string& keep, long long now, std::string* why) {
    // The checks before the transaction give the precise reasons; the count inside it repeats the
    // one whose answer another publisher may change meanwhile.
    const auto experiment = findExperiment(db, game.id, name);
    if (!experiment) {
        *why = "game " + game.id + " has no experiment " + name;
        return std::nullopt;
    }
    if (experiment->stoppedAt) {
        *why = "experiment " + name + " stopped already, keeping arm " + experiment->keptArm;
        return std::nullopt;
    }
    const auto kept = std::find_if(experiment->arms.begin(), experiment->arms.end(),
                                   [&](const Arm& a) { return a.label == keep; });
    if (kept == experiment->arms.end()) {
        std::string labels;
        for (const Arm& a : experiment->arms) labels += (labels.empty() ? "" : ", ") + a.label;
        *why = "experiment " + name + " has no arm " + keep + " (arms: " + labels + ")";
        return std::nullopt;
    }
    const auto contents = db.query("SELECT contents FROM releases WHERE game = $1 AND version = $2",
                                   {text(game.id), integer(kept->version)});
    beginReleases(db);
    try {
        // Closed inside the transaction, so two publishers stopping it at once
        // release the kept arm only once.
        if (scalar(db, "SELECT count(*) FROM experiments WHERE game = $1 AND name = $2 AND stopped_at IS NULL",
                   {text(game.id), text(name)}) == 0) {
            db.run("ROLLBACK");
            *why = "experiment " + name + " stopped already";
            return std::nullopt;
        }
        // The target has arm -1 here, unlike the arms' own releases. A missing release row or NULL
        // contents are passed on as an empty string.
        const auto outcome = releaseWithin(db, game, contents.empty() ? "" : contents[0][0].value_or(""),
                                           std::nullopt, now, experiment->target, why);
        if (!outcome) {
            db.run("ROLLBACK");
            return std::nullopt;
        }
        // Shares the release's transaction, so the experiment can't be closed without its final
        // version, nor that version be kept with the experiment still open.
        db.run("UPDATE experiments SET stopped_at = $3, kept_arm = $4, final_version = $5 WHERE game = $1 AND name = $2",
               {text(game.id), text(name), integer(now), text(keep), integer(outcome->version)});
        db.run("COMMIT");
        return outcome;
    } catch (...) {
        rollBackQuietly(db);
        throw;
    }
}

std::vector<Experiment> listExperiments(Database& db, const std::string& game) {
    std::vector<Experiment> out;
    // Newest first, equal start times in name order. loadArms queries again for each experiment,
    // so the cost grows with their number.
    for (const Row& r : db.query(std::string("SELECT ") + kExperimentColumns +
                                     " FROM experiments WHERE game = $1 ORDER BY started_at DESC, name",
                                 {text(game)})) {
        out.push_back(fromRow(r));
        loadArms(db, out.back());
    }
    return out;
}

std::optional<Experiment> findExperiment(Database& db, const std::string& game, const std::string& name) {
    const auto rows = db.query(std::string("SELECT ") + kExperimentColumns +
                                   " FROM experiments WHERE game = $1 AND name = $2",
                               {text(game), text(name)});
    if (rows.empty()) return std::nullopt;
    Experiment e = fromRow(rows[0]);
    loadArms(db, e);
    return e;
}

}  // namespace dv::publish::server
