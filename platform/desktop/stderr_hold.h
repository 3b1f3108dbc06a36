// Standard error held back while the video mode is set.
#pragma once

// Around the setting of the video mode. The GL libraries that SDL may try
// there write their own failures to standard error and then fail through
// Xlib; what they write is held back and given to standard error only once
// the mode is set (keep != 0), so a failure says the game's line alone.
void HoldStandardError();
void ReleaseStandardError(int keep);

// 1 between a hold that took and its release: an X error then is a mode
// that cannot be set, not a lost display.
int SettingVideoMode();
