#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

struct SDL_Texture;

namespace dv::sdl {

// Textures by key, least recently used first out once the byte budget is exceeded.
// A texture in use by the frame being drawn stays valid until the next insertion.
class TextureCache {
public:
    struct Stats {
        std::uint64_t hits = 0;
        std::uint64_t misses = 0;  // each miss is one decode or one text rendering
        std::size_t bytes = 0;     // estimated texture memory held (4 bytes a pixel)
        std::size_t entries = 0;
        std::uint64_t evictions = 0;
    };

    explicit TextureCache(std::size_t budgetBytes) : budget_(budgetBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Returns the cached texture for key, or calls make() and keeps what it returns.
    // A null result is not kept, so a picture that appears later (a download) loads
    // then. w/h receive the texture size (0 for null).
    using Maker = std::function<SDL_Texture*()>;
    SDL_Texture* get(const std::string& key, const Maker& make, int& w, int& h);

    // Evicts the least recently used entries until `bytes` more fit in the budget, so
    // a picture about to be decoded does not come on top of a full cache.
    void makeRoom(std::size_t bytes);

    // The cached texture for key, or null; neither counted nor made more recent.
    SDL_Texture* peek(const std::string& key) const;

    void clear();  // frees every texture; statistics other than bytes stay
    void resetStats();
    Stats stats() const;
    std::size_t budget() const { return budget_; }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::size_t bytes = 0;
        std::list<std::string>::iterator lru;
    };
    void evictOverBudget(const std::string& keep);
    void evictOldest();  // the least recently used entry; the cache holds one

    std::size_t budget_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> lru_;  // front = most recently used
    Stats stats_;
};

}  // namespace dv::sdl
