// One frame of play: bat, ball, walls, bricks, lives and level progress.
#pragma once

// A frame of up to 41 ms is one play step: PlayOncePerFrame, then
// PlayBallStep. A longer one runs PlayOncePerFrame with the whole frame's
// frameDelta and then PlayBallStep once for each of its parts (FrameParts in
// app/main_loop.h), so the parts change only the ball's path: the bonus
// timers, like the bat and the falling bricks, count the frame once.
void PlayStep();
// The bat kept in the playfield and the bonus countdowns.
void PlayOncePerFrame();
// The ball: its move by frameDelta, the bounces, a lost ball or an extra
// life, the end of the game, the bricks it hits.
void PlayBallStep();
