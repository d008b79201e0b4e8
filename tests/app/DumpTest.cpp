/*
 * Builds small worlds, turns them into JSON with dumpWorld, and compares the result with values
 * worked out by hand. The first test covers the frame, the clock, every object and the visible
 * texts. The second sends the same JSON through a file with writeDump and reads it back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "app/core/Dump.h"

TEST(Dump, SnapshotOfATinyScene) {
  TestWorld t("Tiny", 4);
  t.build([&](World& w) {
    SceneObject& ship = w.createObject("Ship");
    ship.setTag("Player");
    ship.transform().localPosition = {1, 2, 3};
    SceneObject& wing = w.createObject("Wing", &ship.transform());
    wing.transform().localPosition = {0, 0, 1};
    SceneObject& hidden = w.createObject("Hidden");
    hidden.setActive(false);
    hidden.addComponent<TextLabel>().text = "not shown";
    SceneObject& canvas = t.canvas("Hud");
    SceneObject& score = w.createObject("Score", &canvas.transform());
    // Score gets two labels, and the second is disabled, so only the first may reach the dumped
    // texts.
    score.addComponent<TextLabel>().text = "Score: 3";
    score.addComponent<TextLabel>().enabled = false;
    SceneObject& under = w.createObject("Under", &hidden.transform());
    under.addComponent<TextLabel>().text = "under an inactive parent";
  });
  // At half speed, three frames of 0.1 s add up to 0.15 s of game time, while the frame count is
  // still 3.
  t->clock().timeScale = 0.5f;
  t.frames(3, 0.1f);

  nlohmann::json dump = dumpWorld(t.world());
  EXPECT_EQ(dump["scene"], "Tiny");
  EXPECT_EQ(dump["buildIndex"], 4);
  EXPECT_EQ(dump["frame"], 3);
  EXPECT_NEAR(dump["time"].get<double>(), 0.15, 1e-6);
  EXPECT_EQ(dump["timeScale"], 0.5);

  const nlohmann::json& objects = dump["objects"];
  ASSERT_EQ(objects.size(), t->objectCount());
  auto named = [&](const std::string& name) {
    for (const auto& o : objects)
      if (o["name"] == name) return o;
    ADD_FAILURE() << "no " << name;
    return nlohmann::json();
  };
  EXPECT_EQ(named("Ship")["tag"], "Player");
  EXPECT_EQ(named("Ship")["active"], true);
  // Positions are dumped in world space: the parent's (1, 2, 3) plus the local (0, 0, 1).
  EXPECT_EQ(named("Wing")["position"], nlohmann::json::array({1.0, 2.0, 4.0}));
  EXPECT_EQ(named("Hidden")["active"], false);
  EXPECT_EQ(named("Under")["active"], false);  // effective activity

  // Comparing the whole array also proves what is left out: the labels on Hidden and Under, and
  // the disabled one on Score.
  EXPECT_EQ(dump["texts"], nlohmann::json::parse(R"([{"object": "Score", "text": "Score: 3"}])"));
}

TEST(Dump, WritesAFileAndReportsAnUnwritablePath) {
  TestWorld t;
  t.build([](World& w) { w.createObject("Only"); });
  TempDir dir;
  ASSERT_TRUE(writeDump(t.world(), dir.path("state.json")));
  std::ifstream file(dir.path("state.json"));
  nlohmann::json read = nlohmann::json::parse(file);
  EXPECT_EQ(read, dumpWorld(t.world()));
  // The parent folders don't exist, and the failure has to come back as false.
  EXPECT_FALSE(writeDump(t.world(), dir.path("missing/folder/state.json")));
}
