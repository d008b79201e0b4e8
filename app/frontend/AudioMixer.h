#pragma once
// The game's sounds: clips synthesised at start (no sound files) and a mixer that plays every
// playing audio source at its volume, placed where it is heard from: panned by its side of the
// listener and quieter with its distance over the planet. A limiter keeps the sum in range. The
// main thread tells the mixer what the sources say once a frame; the sound output pulls mixed
// samples.

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class World;

struct AudioClip {
  std::string name;
  std::vector<float> samples;  // mono
  double seconds(int sampleRate) const { return static_cast<double>(samples.size()) / sampleRate; }
};

// "music" and "alarm" (loops), "missile", "explosion", "boom", "firework", "pickup", "warning";
// anything else is a blip.
AudioClip synthesiseClip(const std::string& name, int sampleRate);
bool isKnownClip(const std::string& name);

// Samples a clip of this name has (its length, known without making it).
std::size_t clipFrames(const std::string& name, int sampleRate);

class ClipBank {
 public:
  explicit ClipBank(int sampleRate) : sampleRate_(sampleRate) {}
  // Waits for the background maker.
  ~ClipBank();
  // Made on first use and kept; thread-safe. A clip the background maker has not finished yet is
  // not waited for: null, so the caller tries again later.
  std::shared_ptr<const AudioClip> get(const std::string& name);
  // Makes these clips on a thread of their own, so the first frames do not wait for them.
  void makeInBackground(const std::vector<std::string>& names);
  // Without a sound device: every clip is silence of its length (the mixer still times it).
  void setSilent(bool silent) { silent_ = silent; }
  // Puts a ready clip under its name (tests, or clips made elsewhere).
  void add(AudioClip clip);
  int sampleRate() const { return sampleRate_; }

 private:
  std::shared_ptr<const AudioClip> make(const std::string& name) const;

  int sampleRate_;
  bool silent_ = false;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::set<std::string> pending_;  // left to the maker
  std::thread maker_;
};

// What one audio source says this frame.
struct SourceState {
  std::uint64_t key = 0;  // stable for the source's lifetime
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool playing = false;
  unsigned playCount = 0;
  // Placed sources are heard from their world position; the rest (music) straight on.
  bool placed = false;
  glm::vec3 position{0.0f};
  // Seconds a voice takes to fade in when it starts and out when its source goes (music between
  // scenes); 0 starts and stops at once.
  float fadeSeconds = 0.0f;
};

// Where the sounds are heard from: the main camera, its right axis telling left from right.
struct Listener {
  bool present = false;
  glm::vec3 position{0.0f};
  glm::vec3 right{1.0f, 0.0f, 0.0f};
};

// A placed source's gain in each ear.
struct EarGains {
  float left = 1.0f;
  float right = 1.0f;
};
// Distance is measured round the planet (centred on the origin), as the sound would travel over
// its surface, so a plane on the far side is faint even when the straight line is short.
EarGains placeSound(const Listener& listener, glm::vec3 source);

// Keeps the mix under its ceiling without the buzz of a hard clip: a loud peak turns the gain down
// at once and the gain comes back over a fraction of a second.
class Limiter {
 public:
  static constexpr float kCeiling = 0.95f;
  explicit Limiter(int sampleRate);
  void run(float* stereo, int frames);
  float gain() const { return gain_; }

 private:
  float gain_ = 1.0f;
  float release_;  // per sample, towards 1
};

class AudioMixer {
 public:
  explicit AudioMixer(int sampleRate);

  // Main thread: the state of every source. A new play count restarts a voice; sources not
  // listed or not playing fall silent (or fade, by their fade time). Volumes and places apply
  // from the next mixed block.
  void update(const std::vector<SourceState>& sources, const Listener& listener = {});
  // Audio thread: writes `frames` interleaved stereo samples, limited to the ceiling.
  void mix(float* out, int frames);
  // Main thread: sources whose non-looping clip has ended (key and the play count it ended on).
  struct Finished {
    std::uint64_t key;
    unsigned playCount;
  };
  std::vector<Finished> takeFinished();

  std::size_t voiceCount() const;
  int sampleRate() const { return bank_.sampleRate(); }
  ClipBank& clips() { return bank_; }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    std::size_t position = 0;
    EarGains gains;                  // volume times place
    EarGains applied{-1.0f, -1.0f};  // gains at the end of the last block (for a click-free change)
    bool loop = false;
    unsigned playCount = 0;
    bool ended = false;
    float fade = 1.0f;      // 0 silent .. 1 full
    float fadeStep = 0.0f;  // per sample; negative while fading out
    float fadeSeconds = 0.0f;
  };
  // Adds a voice's next `frames` to the mix; true when a clip that does not loop has ended.
  bool mixVoice(Voice& voice, float* out, int frames);
  static void fadeVoice(Voice& voice, float seconds, int rate, bool in);
  ClipBank bank_;
  Limiter limiter_;
  std::vector<Voice> fading_;  // voices whose source went, fading out
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Voice> voices_;
  std::vector<Finished> finished_;
};

// Reads every audio source of the world into states (active objects only), and stops the
// sources whose clip the mixer says has ended.
std::vector<SourceState> collectSources(const World& world, std::uint64_t worldSerial = 0);
// The world's main camera as the listener; absent without one.
Listener listenerOf(const World& world);
void stopFinishedSources(World& world, const std::vector<AudioMixer::Finished>& finished,
                         std::uint64_t worldSerial = 0);
