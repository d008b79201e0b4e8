#pragma once
// A headless run of the game with a settings file of its own, for tests that walk its screens
// through the front end's input feed.

#include <string>

#include "app/core/Session.h"
#include "support/TestWorld.h"

struct HeadlessMenuRun {
  // The first scene by name; empty: the title menu.
  explicit HeadlessMenuRun(const std::string& scene = "", BuildKind build = BuildKind::Touch)
      : session(optionsFor(dir, scene, build)), world(session.world()) {}

  // Frames at 60 per second, long enough for the menu camera's flights to end.
  void settle(int frames = 120) {
    for (int i = 0; i < frames; ++i) session.frame(1.0f / 60.0f);
  }
  std::string settingsPath() const { return dir.path("settings.toml"); }

  TempDir dir;
  Session session;
  World& world;

 private:
  static Options optionsFor(TempDir& dir, const std::string& scene, BuildKind build) {
    Options options;
    options.build = build;
    options.headless = true;
    options.scene = scene;
    options.settingsPath = dir.path("settings.toml");
    return options;
  }
};
