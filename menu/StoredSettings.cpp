#include "menu/StoredSettings.h"

bool recordHighScore(SettingsStore& store, const IntKey& highScoreKey, int score) {
  if (highScoreKey.read(store, 0) >= score) return false;
  highScoreKey.write(store, score);
  return true;
}

void AudioSet::onCreate() {
  getComponent<AudioSource>()->volume = settings_keys::sfxVolume.read(world().settings(), 1.0f);
}
