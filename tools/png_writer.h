// Saves a surface as a 24-bit PNG, for looking at frames of the game.
#pragma once
#include <SDL.h>

bool SavePng(SDL_Surface* surface, const char* path);
