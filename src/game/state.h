// The one record of game variables and the table of every surface.
#pragma once
#include <SDL.h>
#include <cstdint>

struct FontInfo;

// What panelState says is on the screen over the play field or the menu.
constexpr int32_t panelNone = 0;   // nothing: play goes on
constexpr int32_t panelResult = 1; // "WELL DONE!" in play; game over or completion in the menu
constexpr int32_t panelReady = 2;  // "GO FOR IT!" until Enter

// Each serve: the ball from here, up and to the left.
constexpr int32_t ballStartX = 170;
constexpr int32_t ballStartY = 370;
constexpr int32_t ballStartDX = -2;
constexpr int32_t ballStartDY = -2;
// The bat where a level starts, and where it waits in the menu and after a
// lost ball (the next play step clamps it into the playfield).
constexpr int32_t batLevelStartX = 250;
constexpr int32_t batRestX = 160;
constexpr int32_t startingLives = 3;
// How long a bonus stays, in units of 10 ms of play: the wall, and the +10
// and +20 notes. Each timer counts down only while its bonus is shown.
constexpr int32_t wallTime = 1500;
constexpr int32_t bonusNoteTime = 200;

struct GameState {
    int32_t inMenu = 1;
    int32_t panelState = panelNone;
    int32_t gameCompleted = 0;
    int32_t newGameRequested = 1;
    int32_t levelSetupPending = 1;
    int32_t gamePlayed = 0;
    int32_t level = 1;
    int32_t lives = startingLives;
    int32_t score = 0;
    int32_t batX = batRestX;
    int32_t batY = 380;
    int32_t ballX = ballStartX;
    int32_t ballY = ballStartY;
    int32_t ballDX = ballStartDX;
    int32_t ballDY = ballStartDY;
    int32_t brickLayerDirty = 1;
    int32_t bricksLeft = 0;
    int32_t wallActive = 0;
    int32_t wallTimer = wallTime;
    int32_t bonus10Shown = 0;
    int32_t bonus10Timer = bonusNoteTime;
    int32_t bonus20Shown = 0;
    int32_t bonus20Timer = bonusNoteTime;
    int32_t debrisCount = 0;
    uint32_t lastTicks = 0;
    float frameDelta = 0.0f; // last frame's length in units of 10 ms
};

struct Assets {
    SDL_Surface* screen = nullptr;
    SDL_Surface* blockFont = nullptr;
    SDL_Surface* titleImage = nullptr;
    SDL_Surface* panelImage = nullptr;
    SDL_Surface* brickImages[5] = {};
    SDL_Surface* batImage = nullptr;
    SDL_Surface* ballImage = nullptr;
    SDL_Surface* backgroundImage = nullptr;
    SDL_Surface* brickLayer = nullptr;
    SDL_Surface* wallImage = nullptr;
    FontInfo* hudFont = nullptr;
    FontInfo* hudFontAsLoaded = nullptr; // the white font; only its red copy is drawn
};

extern GameState game;
extern Assets assets;
