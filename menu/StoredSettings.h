#pragma once
// Every key the game keeps in the settings store, with its type and the value an absent key
// reads as. Code reads and writes the store only through these keys, so no other file spells
// a key name. The player's display and comfort choices have theirs in names/OptionKeys.h.

#include "engine/StoredKey.h"
#include "engine/World.h"

namespace settings_keys {

// Best final score of a combat game.
inline constexpr IntKey combatHighScore{"combatHighScore", 0};
// Best final score of a race game.
inline constexpr IntKey raceHighScore{"raceHighScore", 0};
// Volume of the "Music" object's audio source. Most readers pass 0.0 (the default here); the
// touch combat director reads it with 1.0.
inline constexpr FloatKey musicVolume{"musicVolume", 0.0f};
// Volume of sound-effect objects at their creation (AudioSet reads it with 1.0, the default
// here); the settings page reads it with 0.0.
inline constexpr FloatKey sfxVolume{"sfxVolume", 1.0f};
// 0: the combat music plays; anything else keeps it off. Nothing in the game writes it.
inline constexpr IntKey MusicStatus{"MusicStatus", 0};
// 0: explosions vibrate the device ("Enabled"); 1: they do not ("Disabled").
inline constexpr IntKey ExplosionVibrate{"ExplosionVibrate", 0};
// First-run marker of the settings page, 0 or 1.
inline constexpr IntKey setup{"setup", 0};

// A fresh install's volumes: full, stored by the first scene that starts, so a game started
// straight in a play scene plays its music as one started from the menu does. Volumes already
// stored are kept.
void storeFirstRunVolumes(SettingsStore& store);

}  // namespace settings_keys

// What each key may hold when a settings file is read: high scores are whole numbers of 0 or
// more, and of two copies of the game saving the higher best stays; volumes are any number (NaN
// is dropped), kept as stored; the switches and the marker are whole numbers.
SettingsRules storedSettingsRules();

// Stores `score` under the high-score key only when it beats the stored one (absent reads as
// 0), and saves at once, so a best survives however the game ends. An equal or lower score
// leaves the store as it was, an absent key absent. True when it wrote.
bool recordHighScore(SettingsStore& store, const IntKey& highScoreKey, int score);

// Gives the sound-effect source on its own object the stored effects volume, once, at creation.
class AudioSet : public Behaviour {
 public:
  void onCreate() override;
};
