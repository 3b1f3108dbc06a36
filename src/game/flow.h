// The moves between the menu, the panels and play that Enter and Escape
// make, and the quit request they may raise.
#pragma once

// Set by Escape in the menu or a close request; the loop ends after the
// frame it is drawing.
extern int quitRequested;

// Enter: from the menu without a panel, a new game; from a panel, the panel
// goes away (in the menu, the completion is forgotten with it).
void PressEnter();
// Escape: in the menu the quit request, anywhere else back to the menu.
void PressEscape();

void ReturnToMenu();
// Whether the menu shows: the page quiets its notes and the screen's wake
// lock there.
int InMenu();
void StartNewGame();
