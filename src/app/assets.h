// Every image and font the game draws with, from GFX/ relative to the
// working directory.
#pragma once

// Loads them into assets; 0, or 1 after printing which file failed.
int LoadAssets();
