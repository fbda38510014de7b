#pragma once
// Tests talk to the same loopback server the publisher's tool runs.
#include "tools/publish/loopback_server.h"

namespace dv::test {

using LoopbackHttpServer = publish::LoopbackServer;

}  // namespace dv::test
