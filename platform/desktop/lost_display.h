// The one way out once a display is lost: a single line and _exit(1),
// spoken by whichever thread or handler gets there first.
#pragma once

// Before anything can end the game this way: the thread that may flush
// standard output on its way out.
void NoteMainThread();

// For every path out: returns to the first caller only; any later one waits
// here for the first one's _exit. Only an atomic and pause(), so a signal
// handler may call it.
void TakeTheLastWord();

// Ends the program from any thread with "<prefix><reason>" and a newline.
[[noreturn]] void EndWithLine(const char* prefix, const char* reason);
