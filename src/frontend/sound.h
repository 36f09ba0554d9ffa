// The audio controller `sound`: one for the whole run. It gives the front-end globals
// their remembered values when it is made, picks the tune for the screen every frame (menu
// tune on the menu screens, battle tune in battle, nothing with music off), applies the
// master volume to every sound and hands the player's choices to the remembered settings.
#pragma once
#include <string>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

class sound : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override {}
};

// Which tune a screen wants while music is on: "snd_backmenu", "snd_backgame", or empty
// for the screens that leave the music alone (start-up, title, credits).
std::string tune_for_screen(const std::string& screen);

// Makes the audio controller if the run has none yet. Making it twice would reset the
// settings, so every screen start goes through here.
void ensure_sound(Game& game);

}  // namespace korv
