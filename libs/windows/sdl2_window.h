// What the Windows build's SDL 1.2 layer (sdl12_layer.cpp) asks of SDL 2,
// in words of its own: SDL 2's names and the game's SDL 1.2 names are the
// same (SDL_Init, SDL_Surface...), so no file sees both. SDL2.dll is loaded
// at run time, from beside the game.
#pragma once

// 1 once SDL 2 is loaded and its video and timer are started, 0 with the
// reason in *why (a static string or SDL 2's error, valid until the next
// call). Hints for SDL 2 go in before, through the environment.
int Sdl2Start(const char** why);
void Sdl2Stop();
unsigned Sdl2Ticks();
void Sdl2Delay(unsigned ms);

// The desktop's size, for the scaling filter; 0 when unknown.
int Sdl2DesktopSize(int* width, int* height);
// A borderless window over the whole desktop showing a WxH RGB565 picture
// scaled to fit and centred; smooth picks linear filtering over nearest.
// 1, or 0 with the reason in *why.
int Sdl2OpenWindow(const char* title, int width, int height, int smooth, const char** why);
void Sdl2CloseWindow();
// The window's HWND, null while there is none.
void* Sdl2WindowHandle();
void Sdl2SetTitle(const char* title);
void Sdl2SetSmooth(int smooth);
// Shows the picture (RGB565, pitch bytes a row).
void Sdl2Show(const void* pixels, int pitch);

enum Sdl2EventKind { sdl2None, sdl2KeyDown, sdl2KeyUp, sdl2Quit, sdl2Resized, sdl2FocusLost };
struct Sdl2Event {
    Sdl2EventKind kind;
    int key; // SDL 1.2's number of the key, 0 for one the game has none for
    int width, height;
};
// The next event SDL 2 has, 1, or 0 when none is waiting.
int Sdl2NextEvent(Sdl2Event* event);
// Whether a quit is waiting in SDL 2's queue, left there.
int Sdl2QuitWaiting();

// The devices SDL 2 finds, opened as they come: game controllers (XInput
// pads and those in SDL 2's database), read by their layout's buttons (SDL
// 2's numbers) and left stick, and other joysticks, read by their own
// numbers, first axis and first hat.
constexpr int sdl2MaxPads = 4;
enum Sdl2PadKind { sdl2PadNone, sdl2PadController, sdl2PadJoystick };
// Reads the devices: their state as of now (else as of the last event
// pump), and any plugged in or pulled out, heard of as events.
void Sdl2PadsUpdate();
Sdl2PadKind Sdl2PadOpen(int pad);
int Sdl2PadButton(int pad, int button);
int Sdl2PadAxisX(int pad);
// A joystick's first hat held left or right (a diagonal holds its side);
// 0 for a controller, whose D-pad is buttons.
int Sdl2PadHatLeft(int pad);
int Sdl2PadHatRight(int pad);
