/*
 * Turns the mixer's playing sources into short captions with a direction on the screen. Each
 * update() drops expired captions, compares the sources with those of the previous call to find
 * new sounds, and adds or renews captions. It relies on being called regularly with the same clock
 * for `now`.
 */
#include "app/frontend/SoundCaptions.h"

#include <algorithm>

#include "engine/World.h"
#include "names/GameNames.h"

std::string SoundCaptions::captionFor(const std::string& clip) {
  if (clip == "missile") return "Missile fired";
  if (clip == "warning") return "Collision warning";
  if (clip == "alarm") return "Low health";
  return {};
}

void SoundCaptions::update(const std::vector<SourceState>& sources, const CaptionView& view, double now) {
  std::erase_if(shown_, [&](const SoundCaption& caption) { return caption.shownUntil <= now; });
  std::vector<Heard> heard;
  for (const SourceState& source : sources) {
    if (!source.playing) continue;
    const std::string text = captionFor(source.clip);
    if (text.empty()) continue;
    // Noted before the distance checks, so a single shot skipped as too far gets no late caption
    // by coming nearer.
    heard.push_back({source.key, source.playCount});
    const bool fresh = std::none_of(heard_.begin(), heard_.end(), [&](const Heard& h) {
      return h.key == source.key && h.playCount == source.playCount;
    });
    // A loop keeps its caption up while it plays; a single sound shows it once.
    if (!fresh && !source.loop) continue;
    // Up is the default for sounds with no place and for those straight ahead or behind.
    glm::vec2 side{0.0f, 1.0f};
    if (source.placed && view.listener.present) {
      if (view.hasCraft && source.clip == "missile" && glm::distance(source.position, view.craft) < 3.0f)
        continue;  // the player's own shot
      const glm::vec3 toward = source.position - view.listener.position;
      if (glm::length(toward) > kNearby) continue;
      // Drops the depth: 3 to the right and 4 up gives the side (0.6, 0.8). Near zero length there
      // is no direction to normalize.
      const glm::vec2 onScreen{glm::dot(toward, glm::normalize(view.listener.right)),
                               glm::dot(toward, glm::normalize(view.up))};
      if (glm::length(onScreen) > 1e-3f) side = glm::normalize(onScreen);
    }
    auto same =
        std::find_if(shown_.begin(), shown_.end(), [&](const SoundCaption& c) { return c.text == text; });
    // One caption per text: a second missile renews the first one's time and moves it to its own
    // side.
    if (same == shown_.end()) same = shown_.insert(shown_.end(), SoundCaption{text});
    same->side = side;
    same->shownUntil = now + kShownSeconds;
  }
  heard_ = std::move(heard);
}

CaptionView captionView(const World& world) {
  CaptionView view;
  view.listener = listenerOf(world);
  if (Ref<Camera> camera = world.mainCamera()) view.up = camera->transform().up();
  if (Ref<SceneObject> craft = world.findWithTag(tags::Player)) {
    view.hasCraft = true;
    view.craft = craft->transform().position();
  }
  return view;
}
