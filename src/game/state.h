// The one record of game variables and the table of every surface.
#pragma once
#include <SDL.h>
#include <cstdint>

struct FontInfo;

// What panelState says is on the screen over the play field or the menu.
constexpr int32_t panelNone = 0;   // nothing: play goes on
constexpr int32_t panelResult = 1; // "WELL DONE!" in play; game over or completion in the menu
constexpr int32_t panelReady = 2;  // "GO FOR IT!" until Enter

struct GameState {
    int32_t inMenu = 1;
    int32_t panelState = panelNone;
    int32_t gameCompleted = 0;
    int32_t newGameRequested = 1;
    int32_t levelSetupPending = 1;
    int32_t gamePlayed = 0;
    int32_t level = 1;
    int32_t lives = 3;
    int32_t score = 0;
    int32_t batX = 160;
    int32_t batY = 380;
    int32_t ballX = 170;
    int32_t ballY = 370;
    int32_t ballDX = -2;
    int32_t ballDY = -2;
    int32_t brickLayerDirty = 1;
    int32_t bricksLeft = 0;
    int32_t wallActive = 0;
    int32_t wallTimer = 1500;
    int32_t bonus10Shown = 0;
    int32_t bonus10Timer = 200;
    int32_t bonus20Shown = 0;
    int32_t bonus20Timer = 200;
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
