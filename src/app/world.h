// Every global the game's state lives in is defined in world.cpp, beside
// the reset that puts it back.
#pragma once

// Back to the state of a process that has just started up: game record,
// field, debris, menu wave, frame time, quit request, bonus generator, event
// queue, keyboard, controllers' held parts and the real clock. The images
// and fonts stay loaded, and the controllers' layouts stay as start-up found
// them; the brick layer is cleared as start-up leaves it. A quit request
// waiting in the queue survives.
void ResetWorld();
