#pragma once
// The backbone's settings record. The module owns one with these defaults; the game
// takes that very record as its backboneInfo and fills it at start-up.
#include <functional>
#include <string>

namespace dv::backbone {

inline constexpr const char* NOTconfigured = "NOT_SET";
inline constexpr const char* BLANKorERRORorNILorBAD = "ERROR";
inline constexpr const char* NIlbutThatsBad = "ERROR";

// (configuration version as text, whole configuration string)
using ServerUpdateFunc = std::function<void(const std::string&, const std::string&)>;

struct BackboneInfo {
    std::string CALL_HOME_TOKEN = NOTconfigured;
    std::string GAME_SELECTED_LANG = NOTconfigured;
    std::string GAME_BUSINESS_MODEL = NOTconfigured;
    std::string CALL_HOME_VERSION = NOTconfigured;
    bool ENABLED = true;
    ServerUpdateFunc SERVER_UPDATE_FUNC;  // empty: not set
    std::string CURRENT_SERVER_CONFIGS = NOTconfigured;
    std::string MARKET = NOTconfigured;
};

}  // namespace dv::backbone
