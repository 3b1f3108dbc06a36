// Shared set-up for the tests: the real start-up (dummy video driver, the
// committed images) once per process, and a fresh world for every test.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <string>

// PNG pieces for the files the tests build themselves, shared with the tools.
#include "png_files.h"

// Runs the game's start-up once; every later call is a no-op.
void EnsureGameStarted();
// The game started, its world reset (ResetWorld) and the manual clock at
// tick 0: every test begins as a freshly started game.
void StartTestWorld();
// True when the suite runs under qemu-user (the cross check sets it): some
// things cannot be told there, and whole levels of play cost minutes.
bool UnderEmulation();

// Draws frames through the real loop until one is drawn; returns what the
// last pass did.
int RunUntilFrame();
void PushKey(SDLKey key);
void PushQuit();
void HoldKey(SDLKey key, bool down);

// The raw pixel value at (x, y), any depth.
Uint32 ReadValue(SDL_Surface* surface, int x, int y);
// The pixel at (x, y) as RGB, packed 0xRRGGBB.
Uint32 ReadRGB(SDL_Surface* surface, int x, int y);
// True when the w x h rectangle at (x, y) of a equals that at (bx, by) of b,
// compared as RGB.
bool SameRegion(SDL_Surface* a, int x, int y, SDL_Surface* b, int bx, int by, int w, int h);
// True when the image, blitted with its colour key, would look exactly like
// what target shows with its top-left corner at (x, y): pixels the key leaves
// out are not compared, and colours are compared in target's own format.
bool ShowsImage(SDL_Surface* target, int x, int y, SDL_Surface* image);
// Same as ShowsImage for the w x h cell at (sx, sy) of image.
bool ShowsCell(SDL_Surface* target, int x, int y, SDL_Surface* image, int sx, int sy, int w, int h);
// True when the screen shows each character of a block-font text in its
// cell, 16 pixels apart from (x, y); spaces show nothing to compare.
bool ShowsBlockText(int x, int y, const char* text);
// Copy of the screen, for comparing two renderings.
SDL_Surface* CopyScreen();
