#pragma once
#include <memory>

#include "engine/http_client.h"

namespace dv::web {

// HTTP through the browser's fetch: the page answers on a later turn of its own event
// loop, and the answer is handed to the engine's loop as a posted callback. Downloads
// are written beside their destination and renamed only when complete.
std::unique_ptr<HttpClient> makeFetchHttpClient(EventLoop& loop, HttpTimeouts timeouts);

// A client for scripted runs, whose virtual time cannot wait for the network: every
// request fails on the next turn as a refused connection does.
std::unique_ptr<HttpClient> makeOfflineHttpClient(EventLoop& loop);

}  // namespace dv::web
