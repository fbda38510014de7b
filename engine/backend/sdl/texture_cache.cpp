/*
 * Keeps textures under string keys within a byte budget. A map holds the entries and a list holds
 * their keys in order of use; each entry stores its place in the list, so the two must change
 * together. A miss creates the texture, records it and then evicts from the old end.
 */
#include "engine/backend/sdl/texture_cache.h"

#include <SDL.h>

namespace dv::sdl {

TextureCache::~TextureCache() { clear(); }

SDL_Texture* TextureCache::get(const std::string& key, const Maker& make, int& w, int& h) {
    if (const auto it = entries_.find(key); it != entries_.end()) {
        ++stats_.hits;
        // Splicing moves the node without invalidating the stored iterator.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        w = it->second.w;
        h = it->second.h;
        return it->second.texture;
    }
    ++stats_.misses;
    Entry e;
    e.texture = make();
    if (!e.texture || SDL_QueryTexture(e.texture, nullptr, nullptr, &e.w, &e.h) != 0) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        w = h = 0;
        return nullptr;
    }
    // A 512 by 256 texture counts as 524288 bytes.
    e.bytes = static_cast<std::size_t>(e.w) * static_cast<std::size_t>(e.h) * 4;
    lru_.push_front(key);
    e.lru = lru_.begin();
    stats_.bytes += e.bytes;
    w = e.w;
    h = e.h;
    SDL_Texture* const texture = e.texture;
    entries_.emplace(key, e);
    evictOverBudget(key);
    return texture;
}

SDL_Texture* TextureCache::peek(const std::string& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.texture;
}

// The list must not be empty. Its last key finds the entry, so it is removed last.
void TextureCache::evictOldest() {
    const auto it = entries_.find(lru_.back());
    stats_.bytes -= it->second.bytes;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
    lru_.pop_back();
    ++stats_.evictions;
}

// With a budget of 100 and 90 held, asking for 30 evicts until at most 70 remain; a request above
// the budget empties the cache.
void TextureCache::makeRoom(std::size_t bytes) {
    while (!lru_.empty() && stats_.bytes + bytes > budget_) evictOldest();
}

void TextureCache::evictOverBudget(const std::string& keep) {
    // The newest entry stays even when it alone exceeds the budget: it is about to be drawn.
    while (stats_.bytes > budget_ && !lru_.empty() && lru_.back() != keep) evictOldest();
}

void TextureCache::clear() {
    for (auto& [key, e] : entries_) {
        if (e.texture) SDL_DestroyTexture(e.texture);
    }
    entries_.clear();
    lru_.clear();
    stats_.bytes = 0;
}

void TextureCache::resetStats() {
    // The byte count drives eviction, so it must survive the reset.
    const std::size_t bytes = stats_.bytes;
    stats_ = Stats{};
    stats_.bytes = bytes;
}

TextureCache::Stats TextureCache::stats() const {
    Stats s = stats_;
    s.entries = entries_.size();
    return s;
}

}  // namespace dv::sdl
