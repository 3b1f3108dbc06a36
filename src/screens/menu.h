// The menu screen shown between games.
#pragma once

struct RatingRow {
    int lowest;
    int highest;
    const char* message;
};

constexpr int scrollLength = 11;
constexpr int ratingRows = 13;

extern const char scrollText[scrollLength + 1];
extern double scrollPhase[scrollLength];
extern const RatingRow ratingTable[ratingRows];
extern const char creditLine[];

// The rating message for a score, or none when no row covers it.
const char* RatingFor(int score);
void DrawMenuScreen();
