// The player's session ending (log-off, shut-down, restart) with the game
// open.
#pragma once

// Watches the game window: when Windows says the session ends, the game
// ends there as a quit ends it, with 0, before Windows ends it. Once the
// screen is set; again is harmless.
void WatchSessionEnd();
