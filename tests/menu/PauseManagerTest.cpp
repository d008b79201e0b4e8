/*
 * Tests the pause screen in a play scene built in code: which buttons are active, what the message
 * says, and how the clock, the camera and the craft's controller change. open() picks the scene
 * name, which decides between touch and desktop behaviour, and buildScene() fills the world both
 * at first and on every reload. Tests call the button functions or tap keys, then compare
 * visible() with one of the named sets. Because a restart builds the scene anew, the fixture's
 * references are rebound then, and a test that wants to see the old screen vanish keeps its own
 * copy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "menu/PauseManager.h"
#include "support/TestWorld.h"

namespace {

using Names = std::set<std::string>;

// A play scene with the pause screen, its overlay and buttons, the camera and the player's craft.
class PauseScreen : public ::testing::Test {
 protected:
  // May be called more than once in a test; each call replaces the world. The three settings are
  // stored in the fixture before the build because buildScene() reads them, also when the scene is
  // reloaded later.
  void open(const std::string& sceneName, float transitionDuration = 0.5f, bool developerMode = false) {
    touch = sceneName == "MainAndroid" || sceneName == "Race_Game_Android";
    duration = transitionDuration;
    developer = developerMode;
    t = std::make_unique<TestWorld>(sceneName, 1);
    t->addScene(0, "Home", [](World& w) { w.createObject("Menu"); });
    // The same builder serves the first build and a reload, so a restarted scene has a full pause
    // screen again.
    t->addScene(1, sceneName, [this](World& w) { buildScene(w); });
    t->build([this](World& w) { buildScene(w); });
    t->frame();
  }

  void buildScene(World& w) {
    SceneObject& overlay = w.createObject("Canvas");
    overlay.addComponent<Canvas>();
    canvas = Ref<SceneObject>(overlay);
    auto button = [&](const char* name) {
      return Ref<SceneObject>(w.createObject(name, &overlay.transform()));
    };
    SceneObject& message = w.createObject("CenterText", &overlay.transform());
    label = Ref<TextLabel>(message.addComponent<TextLabel>());

    SceneObject& cameraObject = w.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    camera = Ref<Camera>(cameraObject.addComponent<Camera>());

    SceneObject& craft = w.createObject("Craft");
    craft.setTag("Player");
    // No field of the pause screen is set to the craft, yet the tests expect the screen to switch
    // its controller on and off.
    craft.addComponent<RigidBody>();
    if (touch)
      controller = Ref<CraftFlight>(craft.addComponent<PlayerControllerAndroid>());
    else
      controller = Ref<CraftFlight>(craft.addComponent<PlayerController>());

    SceneObject& screen = w.createObject("PauseManager");
    PauseManager& p = screen.addComponent<PauseManager>();
    p.restartButton = button("restartButton");
    p.exitToMenuButton = button("exitToMenuButton");
    p.exitYesButton = button("exitYesButton");
    p.exitNoButton = button("exitNoButton");
    p.restartYesButton = button("restartYesButton");
    p.restartNoButton = button("restartNoButton");
    p.resumeButton = button("resumeButton");
    p.pauseButton = button("pauseButton");
    // Two fields differ only in their first letter: centerText is the label component that takes
    // the message, CenterText the object carrying it, which is hidden when leaving.
    p.centerText = label;
    p.CenterText = Ref<SceneObject>(message);
    p.CanvasObject = canvas;
    p.transitionDuration = duration;
    p.mainCamera = camera;
    p.developerMode = developer;
    pause = Ref<PauseManager>(p);
  }

  // Object names equal the field names, so a whole layout can be compared as one set and a failure
  // prints the buttons that differ.
  Names visible() const {
    Names names;
    for (const Ref<SceneObject>& b :
         {pause->restartButton, pause->exitToMenuButton, pause->exitYesButton, pause->exitNoButton,
          pause->restartYesButton, pause->restartNoButton, pause->resumeButton, pause->pauseButton})
      if (b->activeSelf()) names.insert(b->name());
    return names;
  }
  // Asks the world and not the pause screen, so it still works after the scene has been left.
  float timeScale() { return t->world().clock().timeScale; }

  bool touch = true;
  float duration = 0.5f;
  bool developer = false;
  std::unique_ptr<TestWorld> t;
  // These references turn false once their object is destroyed, which the restart and exit tests
  // use to notice a scene change.
  Ref<PauseManager> pause;
  Ref<SceneObject> canvas;
  Ref<TextLabel> label;
  Ref<Camera> camera;
  Ref<CraftFlight> controller;
};

const Names kPlaying{"pauseButton"};
const Names kPaused{"resumeButton", "restartButton", "exitToMenuButton"};
const Names kExitQuestion{"exitYesButton", "exitNoButton"};
// The paused set without the resume button.
const Names kGameOver{"restartButton", "exitToMenuButton"};

TEST_F(PauseScreen, TouchPausesAndResumesThroughItsButtonsOnly) {
  open("MainAndroid");
  EXPECT_TRUE(pause->isAndroid());
  EXPECT_EQ(visible(), kPlaying);
  EXPECT_TRUE(controller->enabled);

  // On touch Escape has to do nothing; only the pause button opens the screen.
  t->tap(Key::Escape);
  EXPECT_FALSE(pause->paused);
  EXPECT_EQ(visible(), kPlaying);

  pause->pauseButtonFunction();
  EXPECT_TRUE(pause->paused);
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(label->text, "GAME PAUSED \n Tap \"Resume\" to unpause");
  EXPECT_EQ(visible(), kPaused);

  pause->exitButtonFunction();
  EXPECT_EQ(visible(), kExitQuestion);
  EXPECT_EQ(label->text, "Are you sure\n you want to Exit?");
  // Answering no restores both the paused buttons and the message that the question had
  // overwritten.
  pause->exitNoButtonFunction();
  EXPECT_EQ(visible(), kPaused);
  EXPECT_EQ(label->text, "GAME PAUSED \n Tap \"Resume\" to unpause");

  t->frame();
  // Field of view and controller are put wrong by hand, so the checks below prove that resuming
  // restores them.
  camera->fieldOfView = 90.0f;
  controller->enabled = false;
  pause->resumeButtonFunction();
  EXPECT_FALSE(pause->paused);
  EXPECT_EQ(visible(), kPlaying);
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(label->text, "");
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
  EXPECT_TRUE(controller->enabled);
}

TEST_F(PauseScreen, DesktopEscapePausesAndResumes) {
  open("Main");
  EXPECT_FALSE(pause->isAndroid());
  t->tap(Key::Escape);
  EXPECT_TRUE(pause->paused);
  EXPECT_EQ(timeScale(), 0.0f);
  // The wording follows the build: this one names the key, the touch one names the button.
  EXPECT_EQ(label->text, "GAME PAUSED \n \"ESC\" to resume");
  EXPECT_EQ(visible(), kPaused);

  t->frame();
  t->tap(Key::Escape);
  EXPECT_FALSE(pause->paused);
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(visible(), kPlaying);
  EXPECT_TRUE(controller->enabled);
}

// The game-over layout comes at the next frame even with the clock stopped, and no way out of
// a confirmation (or Escape on desktop) brings the resume button back.
TEST_F(PauseScreen, GameOverLayoutNeverOffersResume) {
  for (const char* scene : {"MainAndroid", "Main"}) {
    SCOPED_TRACE(scene);
    open(scene);
    // With the clock at zero, only a frame step that does not wait for scaled time can bring up
    // the layout.
    t->world().clock().timeScale = 0.0f;
    label->text = "Score: 12";
    pause->gameOver = true;
    t->frame();
    EXPECT_EQ(visible(), kGameOver);
    EXPECT_FALSE(controller->enabled);
    EXPECT_EQ(label->text, "Score: 12");
    EXPECT_EQ(timeScale(), 0.0f);

    // Escape at game over leaves the screen alone (desktop; the touch variant ignores it anyway).
    t->tap(Key::Escape);
    // Two taps cover both directions. A screen that still toggled would pause and then resume, and
    // resuming clears the label, brings back the pause button and enables the controller.
    t->tap(Key::Escape);
    EXPECT_FALSE(pause->paused);
    EXPECT_EQ(visible(), kGameOver);
    EXPECT_EQ(label->text, "Score: 12");
    EXPECT_FALSE(controller->enabled);

    pause->exitButtonFunction();
    EXPECT_EQ(visible(), kExitQuestion);
    pause->exitNoButtonFunction();
    EXPECT_EQ(visible(), kGameOver);
    // The question replaced the score text, and answering no writes a fixed message instead of
    // bringing the score back.
    EXPECT_EQ(label->text, "GAME OVER");

    pause->pauseButtonFunction();
    EXPECT_EQ(visible(), kGameOver);
    pause->restartNoButtonFunction();
    EXPECT_EQ(visible(), kGameOver);
    EXPECT_EQ(label->text, "GAME OVER");
    t->frame();
    EXPECT_TRUE(pause->gameOver);
  }
}

TEST_F(PauseScreen, EndFromARaceDirectorThenTheFrameStepChangesNothingMore) {
  open("Race_Game_Android");
  EXPECT_TRUE(pause->isAndroid());
  // End() lays out the buttons in the call, unlike setting the flag, which waits for the next
  // frame. That frame must then find the work done.
  pause->End();
  EXPECT_TRUE(pause->gameOver);
  EXPECT_EQ(visible(), kGameOver);
  t->frame();
  EXPECT_EQ(visible(), kGameOver);
  EXPECT_FALSE(controller->enabled);
}

TEST_F(PauseScreen, RestartReloadsTheSameSceneAtOnceWithoutTouchingTheClock) {
  open("MainAndroid");
  // buildScene() rebinds `pause` on reload, so this copy is what shows that the old screen is
  // gone.
  Ref<PauseManager> before = pause;
  pause->pauseButtonFunction();
  pause->restartButtonFunction();
  EXPECT_EQ(visible().size(), 0u);
  t->frame();
  EXPECT_FALSE(before);
  EXPECT_EQ(t->world().activeSceneIndex(), 1);
  EXPECT_EQ(t->world().activeSceneName(), "MainAndroid");
  // Still the zero set by pausing: this restart neither starts nor stops the clock.
  EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(PauseScreen, ExitYesZoomsOutThenLoadsTheMenuWithTheClockStopped) {
  open("Main", 0.5f);
  pause->pauseButtonFunction();
  pause->exitButtonFunction();
  pause->exitYesButtonFunction();
  EXPECT_TRUE(visible().count("exitYesButton") == 0 && visible().count("exitNoButton") == 0);
  EXPECT_FALSE(pause->CenterText->activeSelf());
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_FALSE(controller->enabled);
  // Leaving sets the clock running again, and it is stopped only when the menu has loaded.
  EXPECT_EQ(timeScale(), 1.0f);

  float lastFov = camera->fieldOfView;
  int frames = 0;
  // The limit of 100 makes an exit that never loads fail instead of hanging the test.
  while (t->world().activeSceneName() != "Home" && frames < 100) {
    // Escape during the leave is ignored.
    t->press(Key::Escape);
    t->frame();
    t->release(Key::Escape);
    ++frames;
    // The menu scene has no camera, so the reference is dead once it has loaded and must not be
    // followed.
    if (!camera) break;
    EXPECT_FALSE(canvas->activeSelf());
    // The view must widen on every frame yet stay below 150, so a zoom that reached its limit
    // early and waited there would fail.
    EXPECT_GT(camera->fieldOfView, lastFov);
    EXPECT_LT(camera->fieldOfView, 150.0f);
    lastFov = camera->fieldOfView;
  }
  EXPECT_EQ(t->world().activeSceneIndex(), 0);
  EXPECT_NEAR(frames, 31, 2);  // about half a second of 60 frames a second
  EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(PauseScreen, RestartYesZoomsOutThenReloadsThisScene) {
  open("MainAndroid", 0.25f);
  Ref<PauseManager> before = pause;
  pause->pauseButtonFunction();
  pause->restartYesButtonFunction();
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_FALSE(canvas->activeSelf());
  int frames = 0;
  // The scene name is the same before and after, so the end of the old pause screen is the sign of
  // the reload.
  while (before && frames < 100) {
    t->frame();
    ++frames;
  }
  // 0.25 s is 15 frames, and the range of 14 to 18 leaves room for the frames around the load.
  EXPECT_NEAR(frames, 16, 2);
  EXPECT_EQ(t->world().activeSceneName(), "MainAndroid");
  EXPECT_EQ(timeScale(), 0.0f);
}

// The message comes first: without its label a no button changes nothing on the screen.
TEST_F(PauseScreen, ConfirmationNoButtonsStopAtAMissingLabel) {
  open("Main");
  pause->pauseButtonFunction();
  pause->exitButtonFunction();
  pause->centerText = Ref<TextLabel>();
  EXPECT_THROW(pause->exitNoButtonFunction(), MissingReference);
  EXPECT_EQ(visible(), kExitQuestion);

  // restartButtonFunction reloads at once and never shows this question, so its buttons are
  // switched on by hand.
  pause->restartYesButton->setActive(true);
  pause->restartNoButton->setActive(true);
  Names asked = visible();
  EXPECT_THROW(pause->restartNoButtonFunction(), MissingReference);
  EXPECT_EQ(visible(), asked);
}

TEST_F(PauseScreen, BackQuoteTogglesTheOverlayInDeveloperModeOnly) {
  open("MainAndroid", 0.5f, false);
  t->tap(Key::BackQuote);
  EXPECT_TRUE(canvas->activeSelf());

  // A second world with the flag set. Two taps show that the key hides the overlay and brings it
  // back.
  open("MainAndroid", 0.5f, true);
  t->tap(Key::BackQuote);
  EXPECT_FALSE(canvas->activeSelf());
  t->tap(Key::BackQuote);
  EXPECT_TRUE(canvas->activeSelf());
}

}  // namespace
