/*
 * Gives each stored key its type, range and merge rule for reading a settings file, and holds the
 * few steps that write a best score, fill in first volumes and apply the effects volume.
 */
#include "menu/StoredSettings.h"

#include <cmath>
#include <cstdint>

#include "names/OptionKeys.h"

SettingsRules storedSettingsRules() {
  using namespace settings_keys;
  using Type = SettingsRule::Type;
  auto best = [](const IntKey& key) {
    return SettingsRule{key.name, Type::Int, 0.0, INT32_MAX, false, SettingsRule::Merge::Highest};
  };
  // A volume reads back as it was stored, whatever its size; where it is used (the mixer, the
  // sliders) it is brought into 0 to 1.
  auto volume = [](const FloatKey& key) { return SettingsRule{key.name, Type::Float, -HUGE_VAL, HUGE_VAL}; };
  // The full integer range, because the music switch counts any value other than 0 as off.
  auto whole = [](const IntKey& key) { return SettingsRule{key.name, Type::Int, INT32_MIN, INT32_MAX}; };
  auto onOff = [](const IntKey& key) { return SettingsRule{key.name, Type::Int, 0.0, 1.0}; };
  return {best(combatHighScore),
          best(raceHighScore),
          volume(musicVolume),
          volume(sfxVolume),
          whole(MusicStatus),
          whole(ExplosionVibrate),
          whole(setup),
          onOff(option_keys::windowFullscreen),
          onOff(option_keys::vsync),
          onOff(option_keys::frameTimes),
          onOff(option_keys::reducedShake),
          onOff(option_keys::muteInactive),
          volume(option_keys::masterVolume)};
}

bool recordHighScore(SettingsStore& store, const IntKey& highScoreKey, int score) {
  // The comparison is strict: against a stored 120, a score of 120 returns here and 121 is
  // written.
  if (highScoreKey.read(store, 0) >= score) return false;
  highScoreKey.write(store, score);
  store.save();
  return true;
}

void AudioSet::onCreate() {
  getComponent<AudioSource>()->volume = settings_keys::sfxVolume.read(world().settings(), 1.0f);
}

void settings_keys::storeFirstRunVolumes(SettingsStore& store) {
  // Asks whether the key exists instead of reading it, so a volume the player stored as 0 is kept.
  // Each key is checked on its own, and no save is made here.
  if (!musicVolume.isStored(store)) musicVolume.write(store, 1.0f);
  if (!sfxVolume.isStored(store)) sfxVolume.write(store, 1.0f);
}
