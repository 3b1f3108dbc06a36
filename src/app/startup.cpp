#include "app/startup.h"
#include "app/main_loop.h"
#include "app/screen_fit.h"
#include "app/wayland_watch.h"
#include "game/bonus.h"
#include "game/state.h"
#include "gfx/font.h"
#include "gfx/image.h"

#include <SDL_image.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
// Last: Xlib's macros (None, Status, Bool...) must not meet the game's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

static SDL_Surface* LoadImage(const char* file, int* failed)
{
    if (*failed)
        return nullptr;
    char path[256];
    snprintf(path, sizeof path, "GFX/%s", file);
    SDL_Surface* image = ImageLoad(path);
    if (!image) {
        printf("Unable to load %s: %s\n", path, IMG_GetError());
        *failed = 1;
    }
    return image;
}

int LoadAssets()
{
    int failed = 0;
    assets.blockFont = LoadImage("64font.png", &failed);
    assets.titleImage = LoadImage("VALIKKO.png", &failed);
    assets.panelImage = LoadImage("IKKUNA.png", &failed);
    assets.brickImages[0] = LoadImage("B0.png", &failed);
    assets.brickImages[1] = LoadImage("B1.png", &failed);
    assets.brickImages[2] = LoadImage("B2.png", &failed);
    assets.brickImages[3] = LoadImage("B3.png", &failed);
    assets.brickImages[4] = LoadImage("B4.png", &failed);
    assets.batImage = LoadImage("MAILA.png", &failed);
    assets.ballImage = LoadImage("PALLO.png", &failed);
    assets.backgroundImage = LoadImage("TAUSTA.png", &failed);
    assets.brickLayer = LoadImage("TAUSTA.png", &failed);
    assets.wallImage = LoadImage("ALAKIMP.png", &failed);
    if (failed)
        return 1;

    assets.hudFontAsLoaded = FontLoad("GFX/parafont.png");
    if (!assets.hudFontAsLoaded) {
        printf("Unable to load GFX/parafont.png: %s\n", IMG_GetError());
        return 1;
    }
    // The white font stays allocated until shut-down; only its red copy is used.
    assets.hudFont = FontRecolor(assets.hudFontAsLoaded, 255, 0, 0);
    if (!assets.hudFont) {
        printf("Unable to load GFX/parafont.png: %s\n", SDL_GetError());
        return 1;
    }
    FontSetCurrent(assets.hudFont);

    SDL_FillRect(assets.brickLayer, nullptr, 0);
    SDL_SetColorKey(assets.blockFont, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.batImage, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.ballImage, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.panelImage, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.brickImages[0], SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.brickLayer, SDL_SRCCOLORKEY, 0);
    return 0;
}

static void FreeImage(SDL_Surface** image)
{
    SDL_FreeSurface(*image);
    *image = nullptr;
}

static void FreeFont(FontInfo** font)
{
    if (*font != nullptr)
        FontFree(*font);
    *font = nullptr;
}

// When the X server goes away, Xlib calls exit() from inside whatever call
// noticed it. SDL_Quit, run from atexit, would then tear down a renderer on a
// connection that is gone and spin there, and a window destroyed under us
// draws on quietly (the software renderer swallows the errors). So the game
// watches its display itself and, once it is lost, says so and leaves at
// once without touching SDL again.
struct DisplayWatch {
    Display* display; // a connection of our own, used only by the timer
    Window window;    // the game's window, as SDL made it
    SDL_TimerID timer;
    SDL_mutex* lock;
    XErrorHandler sdlErrorHandler;
    std::atomic<int> lost;
    std::atomic<int> failed; // an X error reached SDL's fatal handler
    char error[160];
};
static DisplayWatch displayWatch;

// Ends the program from any thread. Only the first caller speaks; a second
// one waits for the _exit.
[[noreturn]] static void LoseDisplay(const char* reason)
{
    if (displayWatch.lost.exchange(1) != 0)
        for (;;)
            pause();
    char line[256];
    int length = snprintf(line, sizeof line, "Lost the display: %s\n", reason);
    fflush(stdout);
    if (length > 0 && write(1, line, strlen(line)) < 0)
        _exit(1);
    _exit(1);
}

// Xlib's fatal error: the server closed the connection (it went away, or
// the connection was killed). Never returns, so Xlib never calls exit().
static int OnDisplayConnectionLost(Display* display)
{
    char reason[128];
    snprintf(reason, sizeof reason, "the X server at %s closed the connection", DisplayString(display));
    LoseDisplay(reason);
}

// A protocol error that reaches SDL's handler ends the program there (in
// exit()); the reason is kept so the exit can name it.
static int OnDisplayError(Display* display, XErrorEvent* event)
{
    char text[96];
    XGetErrorText(display, event->error_code, text, sizeof text);
    snprintf(displayWatch.error, sizeof displayWatch.error, "X error %s (request %d)", text, event->request_code);
    displayWatch.failed = 1;
    return displayWatch.sdlErrorHandler != nullptr ? displayWatch.sdlErrorHandler(display, event) : 0;
}

// Runs on SDL's timer thread, five times a second: reads what the server
// sent to our own connection without waiting for it.
static Uint32 WatchDisplay(Uint32 interval, void*)
{
    SDL_mutexP(displayWatch.lock);
    while (displayWatch.display != nullptr && XPending(displayWatch.display) > 0) {
        XEvent event;
        XNextEvent(displayWatch.display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == displayWatch.window)
            LoseDisplay("the game's window was destroyed");
    }
    SDL_mutexV(displayWatch.lock);
    return interval;
}

// A second connection hears of the window's end even when SDL's own one
// never reports it; on other video drivers there is nothing to watch.
static void StartDisplayWatch()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return;
    XSetIOErrorHandler(OnDisplayConnectionLost);
    displayWatch.sdlErrorHandler = XSetErrorHandler(OnDisplayError);
    displayWatch.lock = SDL_CreateMutex();
    displayWatch.display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (displayWatch.lock == nullptr || displayWatch.display == nullptr)
        return;
    displayWatch.window = info.info.x11.window;
    XSelectInput(displayWatch.display, displayWatch.window, StructureNotifyMask);
    XSync(displayWatch.display, False);
    displayWatch.timer = SDL_AddTimer(200, WatchDisplay, nullptr);
}

// SDL destroys the window on quitting; that is no loss.
static void StopDisplayWatch()
{
    if (displayWatch.timer != nullptr)
        SDL_RemoveTimer(displayWatch.timer);
    displayWatch.timer = nullptr;
    if (displayWatch.lock != nullptr)
        SDL_mutexP(displayWatch.lock);
    if (displayWatch.display != nullptr)
        XCloseDisplay(displayWatch.display);
    displayWatch.display = nullptr;
    if (displayWatch.lock != nullptr) {
        SDL_mutexV(displayWatch.lock);
        SDL_DestroyMutex(displayWatch.lock);
    }
    displayWatch.lock = nullptr;
}

// In place of atexit(SDL_Quit): a program that ends without ShutDown still
// quits SDL, but not after an X error has ended it from inside Xlib.
static void AtExit()
{
    if (displayWatch.failed)
        LoseDisplay(displayWatch.error);
    StopDisplayWatch();
    SDL_Quit();
}

void ShutDown()
{
    StopWaylandWatch();
    StopDisplayWatch();
    if (FontCurrent() == assets.hudFont || FontCurrent() == assets.hudFontAsLoaded)
        FontSetCurrent(nullptr);
    FreeFont(&assets.hudFont);
    FreeFont(&assets.hudFontAsLoaded);
    FreeImage(&assets.blockFont);
    FreeImage(&assets.titleImage);
    FreeImage(&assets.panelImage);
    for (SDL_Surface*& brick : assets.brickImages)
        FreeImage(&brick);
    FreeImage(&assets.batImage);
    FreeImage(&assets.ballImage);
    FreeImage(&assets.backgroundImage);
    FreeImage(&assets.brickLayer);
    FreeImage(&assets.wallImage);
    // The video surface belongs to SDL, which frees it on quitting.
    assets.screen = nullptr;
    SDL_Quit();
}

static int IsSet(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without a display SDL 1.2 falls back to a driver that shows nothing (or
// draws in text on the terminal), and the game would run for ever unseen.
// A driver the player asked for by name (the tests ask for "dummy") is
// taken as meant.
static int NoDisplayFound()
{
    static const char* const notDisplays[] = { "offscreen", "dummy", "caca", "aalib" };
    char name[32] = "";
    if (SDL_VideoDriverName(name, sizeof name) == nullptr)
        return 0;
    for (const char* notDisplay : notDisplays)
        if (strcmp(name, notDisplay) == 0)
            return 1;
    return 0;
}

// Names the display the player meant, if any, rather than asking whether
// one is set when it is.
static void PrintNoDisplay()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (IsSet("DISPLAY") && IsSet("WAYLAND_DISPLAY"))
        printf("Unable to set 640x400 video: cannot open display %s nor Wayland display %s\n", x11, wayland);
    else if (IsSet("DISPLAY"))
        printf("Unable to set 640x400 video: cannot open display %s\n", x11);
    else if (IsSet("WAYLAND_DISPLAY"))
        printf("Unable to set 640x400 video: cannot open Wayland display %s\n", wayland);
    else
        printf("Unable to set 640x400 video: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
}

// Without XDG_RUNTIME_DIR no Wayland display can be found by name, and
// trying anyway makes libwayland print an error of its own before ours;
// then only X11 is left to try.
static int WaylandUnreachable()
{
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return !IsSet("XDG_RUNTIME_DIR") && (wayland == nullptr || wayland[0] != '/');
}

int StartUp()
{
    // Each flip waits for the display's refresh; a player's own setting
    // (0 to draw as fast as possible) stands.
    setenv("SDL12COMPAT_SYNC_TO_VBLANK", "1", 0);
    const int driverChosen = IsSet("SDL_VIDEODRIVER");
    if (!driverChosen && WaylandUnreachable()) {
        if (!IsSet("DISPLAY")) {
            PrintNoDisplay();
            return 1;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    const int initialised = SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) == 0;
    if (!driverChosen)
        unsetenv("SDL_VIDEODRIVER");
    if (!initialised) {
        if (driverChosen)
            printf("Unable to init SDL: %s\n", SDL_GetError());
        else
            PrintNoDisplay();
        return 1;
    }
    static int atExitSet = 0;
    if (!atExitSet)
        atexit(AtExit);
    atExitSet = 1;
    if (!driverChosen && NoDisplayFound()) {
        PrintNoDisplay();
        return 1;
    }
    ChooseScaleMethod();
    ChooseWaylandRenderer();
    assets.screen = SDL_SetVideoMode(640, 400, 16, SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    SDL_WM_SetCaption("Brickfall - send feedback to the Brickfall team", "");
    if (!assets.screen) {
        printf("Unable to set 640x400 video: %s\n", SDL_GetError());
        return 1;
    }
    FillBareScreen();
    StartWaylandWatch();
    StartDisplayWatch();
    if (LoadAssets() != 0)
        return 1;
    for (Debris& d : debrisTable) {
        d.x = 0.0f;
        d.y = 0.0f;
    }
    quitRequested = 0;
    return 0;
}
