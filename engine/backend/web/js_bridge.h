#pragma once
// The page's side of the web backend: functions of dustvale_web.js (linked as an
// emscripten JS library), each handing its job to the page's `dustvaleHost` object.
// Strings are UTF-8, pointers into the module's memory.
#include <cstdint>

extern "C" {
// Draws a frame described as JSON (see frame_description.h) on the game's canvas.
void dvjs_draw(const char* frameJson);
// Size of a one-line text as the page draws it: at `size`, or smaller where it would
// pass maxWidth (> 0).
void dvjs_measure_text(const char* text, const char* language, float size, int bold,
                       float maxWidth, float* width, float* height);
// Whether the picture is decoded and known to have no transparent pixel.
int dvjs_picture_opaque(const char* file);
// HTTP: the answer comes back through dv_http_done(client, id, ...). The page stops
// reading an answer beyond maxBytes and follows no redirect.
void dvjs_fetch(int client, int id, const char* method, const char* url, const char* headersJson,
                const char* body, int bodyLength, int timeoutMs, double maxBytes);
void dvjs_play_sound(const char* file);
void dvjs_speak(const char* text, const char* language);
// Hand-offs; kind is "open", "mail", "sms", "rate" or "product".
void dvjs_hand_off(const char* kind, const char* address, const char* text);
int dvjs_has_sms();
void dvjs_log(const char* line);
// The pointer's look over the canvas: the hand over a spot the game acts on.
void dvjs_set_hand(int hand);
}
