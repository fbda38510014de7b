/*
 * Creates and destroys the context where ServiceModules is a complete type.
 */
#include "game/context.h"

#include "game/service_modules.h"

namespace dv {

GameContext::GameContext() : modules(std::make_unique<ServiceModules>()) {}
GameContext::~GameContext() = default;

}  // namespace dv
