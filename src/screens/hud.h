// The in-game panels ("WELL DONE!", "GO FOR IT!") and the heads-up display.
#pragma once

// The level, lives and score lines shared by every panel, composed afresh
// from the game's numbers.
struct PanelLines {
    char level[128];
    char lives[128];
    char score[128];
};

void ComposePanelLines(PanelLines& lines);
void DrawResultPanel();
void DrawHud();
// Over the last frame drawn while the game is paused: a small black panel
// with "PAUSED" in the middle of the playfield.
void DrawPausedNote();
