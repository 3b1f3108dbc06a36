// The in-game panels ("WELL DONE!", "GO FOR IT!") and the heads-up display.
#pragma once

void DrawResultPanel();
void DrawHud();
