/*
 * Turns a world, read through a const reference, into a JSON snapshot and a 64-bit fingerprint.
 * The hasher takes the objects in the order world.objects() gives, then the score and the clock;
 * the snapshot walks the same list and carries that hash as text, and the file writer saves the
 * snapshot. The order and width of the hashed values shape the result, so moving, adding or
 * dropping one makes new hashes incomparable with stored ones.
 */
#include "app/core/Dump.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "modes/GameManager.h"
#include "modes/RaceGameManager.h"

namespace {

class Fnv1a {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* at = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ at[i]) * 0x100000001b3ull;
  }
  // Hashes the raw bytes of the value, so T must have no padding, and floats count by their bits:
  // 0.0 and -0.0 hash differently.
  template <class T>
  void value(T v) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    bytes(raw, sizeof(T));
  }
  // The length goes in first so that neighbouring strings cannot run together: "ab" then "c" would
  // otherwise feed the same bytes as "a" then "bc".
  void text(const std::string& s) {
    value<std::uint64_t>(s.size());
    bytes(s.data(), s.size());
  }
  std::uint64_t hash() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

// The search starts from 0, so a negative score comes out as 0. Directors on inactive objects
// count too.
int gameScore(const World& world) {
  int best = 0;
  for (const SceneObject* object : world.objects()) {
    for (const Ref<GameManager>& director : object->getComponents<GameManager>())
      best = std::max(best, director->score);
    for (const Ref<RaceDirector>& director : object->getComponents<RaceDirector>())
      best = std::max(best, director->Score);
  }
  return best;
}

std::uint64_t stateHash(const World& world) {
  Fnv1a hash;
  for (const SceneObject* object : world.objects()) {
    hash.text(object->name());
    hash.text(object->tag());
    const bool active = object->activeInHierarchy();
    hash.value<std::uint8_t>(active ? 1 : 0);
    const glm::vec3 p = object->transform().position();
    const glm::quat q = object->transform().rotation();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) hash.value(f);
    // An inactive object still counts with its name, tag and pose; only its labels are left out.
    if (!active) continue;
    for (const Ref<TextLabel>& label : object->getComponents<TextLabel>())
      if (label->enabled) hash.text(label->text);
  }
  hash.value<std::int32_t>(gameScore(world));
  hash.value<std::uint64_t>(world.clock().frameCount());
  hash.value(world.clock().time());
  hash.value(world.clock().timeScale);
  return hash.hash();
}

// Fills the text from its last digit, four bits at a time, so leading zeros stay: 0x1f becomes
// fourteen zeros and then 1f.
std::string hashText(std::uint64_t hash) {
  static const char* digits = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = digits[hash & 15];
  return text;
}

nlohmann::json dumpWorld(const World& world) {
  nlohmann::json objects = nlohmann::json::array();
  nlohmann::json texts = nlohmann::json::array();
  for (const SceneObject* object : world.objects()) {
    glm::vec3 p = object->transform().position();
    bool active = object->activeInHierarchy();
    objects.push_back({{"name", object->name()},
                       {"tag", object->tag()},
                       {"active", active},
                       {"position", {p.x, p.y, p.z}}});
    if (!active) continue;
    for (const Ref<TextLabel>& label : object->getComponents<TextLabel>())
      if (label->enabled) texts.push_back({{"object", object->name()}, {"text", label->text}});
  }
  return {{"scene", world.activeSceneName()},
          {"buildIndex", world.activeSceneIndex()},
          {"frame", world.clock().frameCount()},
          {"time", world.clock().time()},
          {"timeScale", world.clock().timeScale},
          {"score", gameScore(world)},
          {"stateHash", hashText(stateHash(world))},
          {"objects", std::move(objects)},
          {"texts", std::move(texts)}};
}

bool writeDump(const World& world, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << dumpWorld(world).dump(2) << '\n';
  // Buffered text may fail only when it is written out, so it is flushed before the stream's state
  // becomes the answer.
  file.flush();
  return static_cast<bool>(file);
}
