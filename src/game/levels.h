// The ten built-in levels and the brick field of the level being played.
#pragma once
#include <cstdint>

constexpr int fieldColumns = 20;
constexpr int fieldRows = 15;
constexpr int fieldCells = fieldColumns * fieldRows;
constexpr int levelCount = 10;

// Bricks lie only in the columns of the playfield, between the side walls,
// so a level holds at most 150 of them (a static_assert in levels.cpp checks
// every map; the debris table is sized by it).
constexpr int firstBrickColumn = 5;
constexpr int lastBrickColumn = 14;
constexpr int largestLevelBricks = (lastBrickColumn - firstBrickColumn + 1) * fieldRows;

// Row-major, cell (row, column) at 20 * row + column. 0 is no brick,
// 1..4 a brick that takes that many hits.
struct LevelMap {
    int32_t cells[fieldCells];
};

struct Brick {
    int32_t left;
    int32_t top;
    int32_t right;  // first pixel beyond the cell
    int32_t bottom; // first pixel beyond the cell
    int32_t kind;   // 0 for no brick, else equal to hitsLeft
    int32_t hitsLeft;
};

struct BrickTable {
    Brick bricks[fieldCells];
};

extern const LevelMap levelMaps[levelCount];
extern LevelMap workingMap;
extern BrickTable brickTable;

void StartLevel();
void BuildBrickTable(BrickTable& table, const LevelMap& map);
void RedrawBrickLayer(const LevelMap& map);
