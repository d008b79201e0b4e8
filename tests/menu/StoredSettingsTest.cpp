/*
 * Checks the stored settings: the name and default of each key, the rule for high scores, and the
 * effects volume that AudioSet applies. Most tests use a bare SettingsStore; where saving matters,
 * a second store on the same file shows what has reached the disk.
 */
#include <gtest/gtest.h>

#include <optional>

#include "menu/StoredSettings.h"
#include "support/TestWorld.h"

namespace {

using namespace settings_keys;

TEST(StoredSettings, FreshStoreReadsEveryDefault) {
  SettingsStore store;
  struct IntCase {
    const IntKey& key;
    const char* name;
    int expected;
  };
  for (const IntCase& c : {IntCase{combatHighScore, "combatHighScore", 0},
                           IntCase{raceHighScore, "raceHighScore", 0}, IntCase{MusicStatus, "MusicStatus", 0},
                           IntCase{ExplosionVibrate, "ExplosionVibrate", 0}, IntCase{setup, "setup", 0}}) {
    // The name is what a saved file is searched by, so changing it would lose the values players
    // already have.
    EXPECT_STREQ(c.key.name, c.name);
    EXPECT_EQ(c.key.read(store), c.expected) << c.name;
    // Checked after the read, so it also proves that reading a default does not store it.
    EXPECT_FALSE(c.key.isStored(store)) << c.name;
  }
  EXPECT_STREQ(musicVolume.name, "musicVolume");
  EXPECT_FLOAT_EQ(musicVolume.read(store), 0.0f);
  // The touch combat director's own default.
  EXPECT_FLOAT_EQ(musicVolume.read(store, 1.0f), 1.0f);
  EXPECT_STREQ(sfxVolume.name, "sfxVolume");
  EXPECT_FLOAT_EQ(sfxVolume.read(store), 1.0f);
  EXPECT_FALSE(musicVolume.isStored(store) || sfxVolume.isStored(store));
}

TEST(StoredSettings, KeysWriteUnderTheirOwnNames) {
  SettingsStore store;
  ExplosionVibrate.write(store, 1);
  sfxVolume.write(store, 0.25f);
  // The fallbacks differ from the written values, so a key stored under another name would fail
  // here.
  EXPECT_EQ(store.getInt("ExplosionVibrate", 0), 1);
  EXPECT_FLOAT_EQ(store.getFloat("sfxVolume", 1.0f), 0.25f);
  EXPECT_FALSE(store.hasKey("explosionVibrate"));
}

// An absent score counts as 0, so a first game has to reach at least 1 to be written. The return
// value tells whether it was.
TEST(StoredSettings, HighScoreIsWrittenOnlyWhenBeaten) {
  struct Case {
    std::optional<int> stored;
    int score;
    bool writes;
    std::optional<int> after;
  };
  const Case cases[] = {
      {std::nullopt, 0, false, std::nullopt},  // a zero game on a fresh store leaves the key absent
      {std::nullopt, -3, false, std::nullopt},
      {std::nullopt, 1, true, 1},
      {7, 7, false, 7},  // equal is not better
      {7, 4, false, 7},
      {7, 8, true, 8},
  };
  for (const IntKey* key : {&combatHighScore, &raceHighScore}) {
    for (const Case& c : cases) {
      // A new store for each case, so that an earlier score cannot decide a later one.
      SettingsStore store;
      if (c.stored) key->write(store, *c.stored);
      EXPECT_EQ(recordHighScore(store, *key, c.score), c.writes) << key->name << " score " << c.score;
      EXPECT_EQ(key->isStored(store), c.after.has_value()) << key->name << " score " << c.score;
      if (c.after) {
        EXPECT_EQ(key->read(store), *c.after);
      }
    }
  }
}

// A best is on disk the moment it is earned, whatever ends the game afterwards.
TEST(StoredSettings, ANewBestIsSavedAtOnce) {
  TempDir dir;
  SettingsStore store(dir.path("settings.toml"), {}, storedSettingsRules());
  sfxVolume.write(store, 0.5f);
  // Nothing may be left waiting afterwards, the volume written just before included, so the save
  // covers the whole store.
  ASSERT_TRUE(recordHighScore(store, raceHighScore, 9));
  SettingsStore other(dir.path("settings.toml"));
  EXPECT_EQ(raceHighScore.read(other), 9);
  EXPECT_FALSE(store.dirty());
}

TEST(AudioSet, GivesEffectsTheStoredVolumeAtCreationOnly) {
  TestWorld t;
  Ref<AudioSource> fresh;
  t.build([&](World& w) {
    auto& effect = w.createObject("Effect");
    auto& source = effect.addComponent<AudioSource>();
    // Neither the default nor a stored volume, so the 1.0 read below must come from AudioSet.
    source.volume = 0.3f;
    effect.addComponent<AudioSet>();
    fresh = Ref<AudioSource>(source);
  });
  // Absent key: full volume.
  EXPECT_FLOAT_EQ(fresh->volume, 1.0f);

  sfxVolume.write(t.settings(), 0.4f);
  Template effectTemplate{"Effect", [](SceneObject& root) {
                            root.addComponent<AudioSource>();
                            root.addComponent<AudioSet>();
                          }};
  SceneObject& later = t->instantiate(effectTemplate, glm::vec3(0.0f), math::kIdentity);
  // Read before any frame runs: the volume is in place when instantiate returns.
  EXPECT_FLOAT_EQ(later.getComponent<AudioSource>()->volume, 0.4f);
  // Gives a per-frame update the chance to show itself before the older sound is checked again.
  t.frame();
  // A change reaches only sounds created after it.
  EXPECT_FLOAT_EQ(fresh->volume, 1.0f);
}

}  // namespace
