/*
 * Defines the single game record and surface table declared in state.h.
 */
#include "game/state.h"

GameState game;
Assets assets;
