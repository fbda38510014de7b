#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/alerts.h"
#include "engine/logger.h"
#include "engine/picture_limits.h"
#include "engine/text_limits.h"
#include "engine/settings.h"
#include "engine/stage.h"
#include "engine/backend/frame_tracker.h"
#include "engine/backend/sdl/font_library.h"
#include "engine/backend/sdl/text_setter.h"
#include "engine/backend/sdl/texture_cache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_FPoint;

namespace dv::sdl {

inline constexpr std::size_t kDefaultTextureBudget = std::size_t{256} << 20;
// The window's budget: the view on screen, its overlays, the shared controls and texts
// and, during the fire, the five full-screen fire, smoke and fog layers (about 16 MiB
// together), with room for the views nearby. Older pictures are evicted and decoded
// again when they show (see docs/rendering.md).
inline constexpr std::size_t kWindowTextureBudget = std::size_t{24} << 20;
// OpenGL on the processor (llvmpipe) holds its textures in the game's memory beside
// some 80 MB of its own: the fire's five layers (12.5 MiB) and what shows over them
// still fit.
inline constexpr std::size_t kSoftwareOpenGlTextureBudget = std::size_t{18} << 20;

// Draws the display list and the alert layer onto an SDL renderer in the 1024x640
// virtual screen. A window sets SDL_RenderSetLogicalSize itself; a software target
// is exactly 1024x640. Pictures and rendered texts are kept in a texture cache, so
// rebuilding the stage on every event costs no decoding. Texts are set in the face of
// their language (see language_faces.h); a wrapped text is drawn smaller where it
// would overflow its box, a one-line text where it would pass its maxWidth.
class StageRenderer {
public:
    StageRenderer(SDL_Renderer* renderer, std::filesystem::path resourceDir,
                  std::size_t textureBudgetBytes = kDefaultTextureBudget,
                  const Logger* log = nullptr);
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Clears the target to black and draws the stage, then the alerts. Does not present.
    void render(const Stage& stage, const Alerts& alerts);
    // The same without clearing: over a part of the target kept by a clip rectangle.
    void draw(const Stage& stage, const Alerts& alerts);
    // The rectangle an object's pixels may fall in when drawn (texts as set, turned
    // objects by their turned corners), a little wider for smoothed edges; empty for
    // a text with nothing to draw.
    Rect drawnArea(const DisplayObject& o);
    // Draws a stage over what the target holds (the desktop help's overlay).
    void drawOver(const Stage& stage);

    // Size of a text as it will be drawn: one line at its natural (or shrunk) size, or
    // the box of a wrapped text. Install on the stage with setTextMeasurer(renderer.measurer()).
    void measureText(const DisplayObject& text, float& w, float& h);
    Stage::TextMeasurer measurer();
    // The point size a text object is set at in its language's face, after any
    // shrinking to fit its box or its maxWidth.
    int setSize(const DisplayObject& text) { return drawnSize(text, fonts_.faceFor(text.language)); }

    // Pictures larger than these (by their header) are never decoded; the renderer
    // logs them once and draws nothing in their place. A scaled copy is never made
    // larger than they allow either.
    void setPictureLimits(const PictureLimits& limits) {
        limits_ = limits;
        refused_.clear();
    }
    void setTextLimits(const TextLimits& limits) {
        setter_.setLimits(limits);
        measured_.clear();
    }
    // Both, from the settings.
    void useLimitsOf(const Settings& settings) {
        setPictureLimits(pictureLimits(settings));
        setTextLimits(textLimits(settings));
    }

    // Whether the picture of an image object is decoded and has no transparent pixel.
    bool opaquePicture(const DisplayObject& image) const;

    TextureCache& cache() { return cache_; }
    TextureCache& scaledCache() { return scaled_; }
    FontLibrary& fonts() { return fonts_; }

private:
    // A text's texture, rendered white once and tinted at drawing time.
    struct TextImage {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        Rect ink;  // the covered pixels within the texture
    };
    struct TextStyle {
        float fontSize = 20;
        bool bold = false;
        bool wrap = false;
        int wrapWidth = 0;
        TextAlign align = TextAlign::Center;
        const FontLibrary::Face* face = nullptr;  // null: the default face
    };
    TextImage textImage(const std::string& text, const TextStyle& style);
    // The point size a text object is drawn at, after shrinking to fit.
    int drawnSize(const DisplayObject& o, const FontLibrary::Face& face);
    int fittedSize(const std::string& text, const TextStyle& style, int boxWidth, int boxHeight);
    // A text's image and its box: placed horizontally in the box by align; at the
    // box's top, or centred.
    struct PlacedText {
        TextImage image;
        Rect box;
        TextAlign align = TextAlign::Left;
        bool top = false;
        Rect drawn() const;  // where the image goes, before any rotation
    };
    PlacedText placeText(const DisplayObject& o);
    void drawTextImage(const PlacedText& placed, float rotation, Color color, float alpha);

    void drawObject(const DisplayObject& o);
    // Whether a picture is opaque, for firstSeen() and coversScreen().
    OpaquePicture coverTest();
    // An upright rounded rectangle, from a texture of its size, colour and alpha made
    // once: a plate costs one blended copy rather than a fan of triangles.
    void drawPlate(const DisplayObject& o);
    void drawImage(const DisplayObject& o);
    // The decoded picture of an image object (from the cache), or null.
    SDL_Texture* picture(const DisplayObject& o, int& w, int& h);
    void drawText(const DisplayObject& o);
    void drawAlert(const Alert& alert);
    SDL_Surface* decodePicture(const std::filesystem::path& path, const std::string& name);
    SDL_Surface* judgeAndDecode(const std::filesystem::path& path, const std::string& name);
    SDL_Texture* loadPicture(const std::filesystem::path& path, const std::string& name);
    SDL_Texture* scaledCopy(SDL_Texture* source, int w, int h);
    void copy(SDL_Texture* texture, const SDL_FRect& dst, float rotation, const SDL_FPoint* pivot);
    void logOnce(const std::string& key, const std::string& line);

    SDL_Renderer* renderer_;
    std::filesystem::path resourceDir_;
    const Logger* log_;
    FontLibrary fonts_;
    TextSetter setter_{fonts_};
    TextureCache cache_;
    TextureCache scaled_;  // pictures at their drawn size, software renderer only
    bool software_ = false;
    PictureLimits limits_;
    // Pictures refused or not decodable, by path, with the file's size and time then.
    std::unordered_map<std::string, std::string> refused_;
    std::unordered_set<std::string> logged_;
    std::unordered_map<std::string, int> fitted_;  // shrunk sizes by text, style and box
    std::unordered_map<std::string, Rect> inks_;   // ink of the text textures, by cache key
    std::unordered_map<std::string, TextSetter::Extent> measured_;  // one-line texts' sizes
    std::string alertLanguage_;  // the stage's language while it is drawn
};

}  // namespace dv::sdl
