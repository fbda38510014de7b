#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace dv {

// What the game says aloud for a player who cannot read the screen. The backend
// decides whether it is heard (a setting and a key switch it) and in which voice.
class Speech {
public:
    virtual ~Speech() = default;
    // Speaks the text, cutting off whatever is still being spoken. Empty texts and
    // texts said while speech is off are dropped.
    virtual void say(std::string_view text) = 0;
};

// Texts read as one utterance, so they do not cut each other off: each part not
// already ending a sentence gets a full stop, and empty parts are left out.
std::string spokenTogether(std::initializer_list<std::string_view> parts);

// The speech of a platform that has none.
class SilentSpeech final : public Speech {
public:
    void say(std::string_view) override {}
};

// One shared silent speech: it holds no state, so sharing it is harmless.
inline Speech& silentSpeech() {
    static SilentSpeech silent;
    return silent;
}

}  // namespace dv
