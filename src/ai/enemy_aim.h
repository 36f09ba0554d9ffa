// The computer's turn: the clock that runs while its turn is quiet, the sweep that lowers
// its barrel 0.1 degree a frame until a shell's path would pass through the player's tank,
// the stronger second sweep, and the lob it falls back on when both sweeps find nothing.
// The computer tank's handlers call these; its body (ground, tilt, recoil) is its own.
#pragma once

namespace korv {

class enemy;

// Every frame, from the tank's step: the hand's shake for this frame and the turn clock
// (two sweeps of 360 quiet frames, then the fallback lob).
void enemy_aim_step(enemy& e);
// Every drawn frame, after the gun point is known: the sweep's path test and its shot.
void enemy_aim_draw(enemy& e);
// Timer 0 (120 frames after a shot): the barrel and power go back to their rest values
// and the wind may change again. Timer 1 (10 frames after a shot): the camera levels.
void enemy_aim_alarm(enemy& e, int index);

}  // namespace korv
