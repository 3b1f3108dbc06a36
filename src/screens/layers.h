// The brick layer and the sprites laid over a play frame.
#pragma once

void BlitBrickLayer();
// The wall while it is up, then the bat, then the ball.
void DrawSprites();
