/*
 * Steers a session's replay from keys, clicks and taps, and shows its progress strip and camera.
 * event() acts on the playback at once for pause, speed and jumps, but only notes the camera keys
 * in held_; update() turns those into movement, so the view keeps turning while a key stays down.
 * Both fetch the playback from the session on each call. Jumps are worked out in seconds and
 * handed to the playback as frame numbers.
 */
#include "app/frontend/ReplayViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/ReplayPlayback.h"
#include "app/core/Session.h"
#include "engine/Math.h"

// The free camera lives in a world of its own, so looking round never touches the replay's.
struct ReplayViewer::ViewWorld {
  // Declared before the world, which is built on it and so must be destroyed first.
  SettingsStore store;
  World world{store};
  Camera* camera = nullptr;
  ViewWorld() {
    SceneObject& object = world.createObject("FreeCamera");
    camera = &object.addComponent<Camera>();
    camera->fieldOfView = 55.0f;
  }
};

// Constructor and destructor are defined here because unique_ptr needs the whole ViewWorld, which
// the header only declares.
ReplayViewer::ReplayViewer() : view_(std::make_unique<ViewWorld>()) {}
ReplayViewer::~ReplayViewer() = default;

namespace {

// Part seconds are cut off and minutes run past 60: 75.9 gives "1:15", 3700 gives "61:40".
std::string clockText(double seconds) {
  const long whole = static_cast<long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// The first frame at or after this many seconds of the replay.
std::size_t frameAt(const Replay& replay, double seconds) {
  // Sums the deltas, each clamped and non-finite ones skipped, so a bad delta cannot move the time
  // backward or spoil the sum. With deltas of 0.02 and 0.05 seconds asked for, the sums run 0,
  // 0.02, 0.04, 0.06 and frame 3 is returned. A time past the last frame's start gives
  // frames.size(), one past the last index.
  double at = 0.0;
  for (std::size_t i = 0; i < replay.frames.size(); ++i) {
    if (at >= seconds) return i;
    const float delta = replay.frames[i].delta;
    if (std::isfinite(delta)) at += std::clamp(delta, 0.0f, Clock::kMaxDelta);
  }
  return replay.frames.size();
}

}  // namespace

// `leave` is only ever set to true here, so the caller must clear it beforehand.
bool ReplayViewer::event(Session& session, const InputEvent& event, const CanvasMapping& mapping,
                         bool& leave) {
  ReplayPlayback* playback = session.playback();
  if (!playback) return false;
  const Replay& replay = playback->replay();
  const double now = playback->secondsPlayed(), length = replay.seconds();
  // Clamped to the replay, so 10 s back from 4 s lands at the start.
  auto jumpToSeconds = [&](double seconds) {
    playback->jumpTo(frameAt(replay, std::clamp(seconds, 0.0, length)));
  };
  if (event.type == InputEvent::Type::Key) {
    const int held = event.key == Key::W   ? 0
                     : event.key == Key::A ? 1
                     : event.key == Key::S ? 2
                     : event.key == Key::D ? 3
                     : event.key == Key::Q ? 4
                     : event.key == Key::E ? 5
                                           : -1;
    // Noted before releases return below; otherwise a camera key would stay held. This happens
    // under the chase camera too, so a key already down works as soon as C switches.
    if (held >= 0) held_[held] = event.down;
    if (!event.down) return true;
    switch (event.key) {
      case Key::Escape:
        leave = true;
        break;
      case Key::Space:
        playback->paused = !playback->paused;
        break;
      case Key::Comma:
      case Key::Down:
        // The index stays within 0 to 4, the five entries of kSpeeds.
        speedIndex_ = std::max(0, speedIndex_ - 1);
        break;
      case Key::Period:
      case Key::Up:
        speedIndex_ = std::min(4, speedIndex_ + 1);
        break;
      case Key::Left:
        jumpToSeconds(now - 10.0);
        break;
      case Key::Right:
        jumpToSeconds(now + 10.0);
        break;
      case Key::C:
        freeCamera_ = !freeCamera_;
        break;
      default:
        // Digits are tenths of the length: 3 in a 200 s replay jumps to 60 s.
        if (event.key >= Key::Num0 && event.key <= Key::Num9)
          jumpToSeconds(length * (static_cast<int>(event.key) - static_cast<int>(Key::Num0)) / 10.0);
        break;
    }
    playback->speed = kSpeeds[speedIndex_];
    return true;
  }
  // A click or touch on the bar jumps there.
  const bool press = (event.type == InputEvent::Type::MouseButton && event.down && event.button == 0) ||
                     (event.type == InputEvent::Type::Touch && event.phase == InputEvent::Phase::Down);
  if (press) {
    glm::vec2 tl, br;
    CanvasPainter::replayBarPlace(mapping, tl, br);
    // The bar can be hit up to one and a half of its heights above or below: a bar 10 high takes
    // presses 15 beyond either edge. The same margin bounds the pause area, so a near miss does
    // not pause.
    const float grace = (br.y - tl.y) * 1.5f;
    const glm::vec2 at = event.point;
    if (at.x >= tl.x && at.x <= br.x && at.y >= tl.y - grace && at.y <= br.y + grace)
      jumpToSeconds(length * (at.x - tl.x) / (br.x - tl.x));
    // On a touch screen, with no keys: the top right corner (where the game's pause button sits)
    // leaves, anywhere else above the strip pauses and goes on.
    else if (at.x > mapping.screenWidth * 0.85f && at.y < mapping.screenHeight * 0.15f)
      leave = true;
    else if (at.y < tl.y - grace)
      playback->paused = !playback->paused;
  }
  // Moves, releases and presses that hit nothing count as taken too while a replay is on.
  return true;
}

void ReplayViewer::update(Session& session, Frontend& frontend, float realDelta) {
  ReplayPlayback* playback = session.playback();
  // With the replay gone, the strip and the free camera are withdrawn, or they would stay over the
  // game.
  if (!playback) {
    frontend.showReplayBar(std::nullopt);
    frontend.viewThrough(nullptr);
    return;
  }
  const Replay& replay = playback->replay();
  CanvasPainter::ReplayBar bar;
  char speed[16];
  std::snprintf(speed, sizeof speed, "%gx", static_cast<double>(kSpeeds[speedIndex_]));
  // The first state that holds is named: a jump hides the pause, and a pause hides the end.
  bar.title = "Replay: " + replay.mode() + "   " +
              (playback->jumping() ? std::string("finding the moment...")
               : playback->paused  ? std::string("paused")
               : playback->atEnd() ? std::string("the end")
                                   : std::string(speed)) +
              (freeCamera_ ? "   free camera" : "   chase camera") +
              (playback->otherTuning().empty() ? "" : "   played on other tuning");
  bar.time = clockText(playback->secondsPlayed()) + " / " + clockText(replay.seconds());
  // An empty replay counts as fully played, which avoids dividing by zero.
  bar.played = replay.frames.empty()
                   ? 1.0f
                   : static_cast<float>(playback->framesPlayed()) / static_cast<float>(replay.frames.size());
  bar.jump = playback->jumping() ? playback->jumpProgress() : -1.0f;
  bar.keys = "Space/tap pause   , . speed   Left Right 10 s   0-9/bar jump   C camera" +
             std::string(freeCamera_ ? " (W A S D turn, Q E zoom)" : "") + "   Esc/top right leave";
  frontend.showReplayBar(bar);

  if (!freeCamera_) {
    frontend.viewThrough(nullptr);
    return;
  }
  // Round the planet's centre, looking at it.
  const float step = std::isfinite(realDelta) ? std::clamp(realDelta, 0.0f, 0.1f) : 0.0f;
  // Opposite keys held together cancel out.
  yaw_ += (held_[3] - held_[1]) * 60.0f * step;
  // Stopping at 80 degrees keeps the view from tipping over the poles.
  pitch_ = std::clamp(pitch_ + (held_[0] - held_[2]) * 45.0f * step, -80.0f, 80.0f);
  distance_ = std::clamp(distance_ + (held_[5] - held_[4]) * 60.0f * step, 60.0f, 400.0f);
  const glm::quat turn = math::euler(pitch_, yaw_, 0.0f);
  Transform& eye = view_->camera->transform();
  // The eye sits back along its own viewing axis and takes the same turn, so the centre stays in
  // the middle at any distance.
  eye.setPosition(turn * glm::vec3(0.0f, 0.0f, -distance_));
  eye.setRotation(turn);
  frontend.viewThrough(view_->camera);
}
