// One frame of play: bat, ball, walls, bricks, lives and level progress.
#pragma once

void PlayStep();
