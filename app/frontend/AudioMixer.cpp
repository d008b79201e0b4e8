/*
 * Synthesises the game's sounds as mono clips and mixes the playing ones into a stereo buffer.
 * collectSources lists a world's audio components, update matches that list to voices by key, and
 * mix advances the voices and limits their sum. Plays that ran out go back through takeFinished to
 * stopFinishedSources, which needs the same world serial as collectSources or no key will match.
 * The voices and the finished list are shared between threads under the mixer's mutex; the clip
 * bank has its own lock, and both sides hold its clips by shared pointer.
 */
#include "app/frontend/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/frontend/Platform.h"
#include "engine/World.h"

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kBlipSeconds = 0.09;

// Small deterministic noise source for the synthesised clips.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  // The state wraps modulo 2^32 by unsigned arithmetic. The low eight bits, the least random of
  // such a generator, are dropped; the 24 left, 0 to 16777215, map to [-1, 1).
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// One-pole low-pass filter.
struct LowPass {
  float state = 0.0f;
  // Each sample closes the share `a` of the gap between state and input: a 400 Hz cutoff at 48000
  // samples a second gives about 0.051. The state outlives the call, so the cutoff may change from
  // sample to sample without a jump.
  float run(float input, float cutoff, int rate) {
    float a = 1.0f - std::exp(static_cast<float>(-kTau) * cutoff / static_cast<float>(rate));
    state += a * (input - state);
    return state;
  }
};

std::vector<float> silence(double seconds, int rate) {
  return std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f);
}

// Note 69 is the A at 440 Hz and twelve steps double the pitch, so note 48 gives about 130.8 Hz.
double noteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds a plucked, decaying tone.
void pluck(std::vector<float>& out, int rate, double start, double length, double frequency, float level,
           float brightness = 0.3f) {
  auto first = static_cast<std::size_t>(start * rate);
  auto count = static_cast<std::size_t>(length * rate);
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // Rises over the first 2.5 ms to soften the onset while decaying by e^(-6t), which leaves
    // about 22% after a quarter of a second.
    float envelope = static_cast<float>(std::exp(-t * 6.0) * std::min(1.0, t * 400.0));
    double phase = kTau * frequency * t;
    float tone = static_cast<float>(std::sin(phase) + brightness * std::sin(2.0 * phase) +
                                    brightness * 0.5 * std::sin(3.0 * phase));
    out[first + i] += tone * envelope * level;
  }
}

// Wraps around the end of the buffer, so a loop's last notes ring into its start.
void pad(std::vector<float>& out, int rate, double start, double length, double frequency, float level) {
  auto first = static_cast<std::size_t>(start * rate);
  auto count = static_cast<std::size_t>(length * rate);
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    // A quarter second in and 0.35 s out: a two-second chord is at full level from 0.25 s to 1.65
    // s.
    double attack = std::min(1.0, t / 0.25), release = std::min(1.0, (length - t) / 0.35);
    float envelope = static_cast<float>(std::max(0.0, std::min(attack, release)));
    double phase = kTau * frequency * t;
    // The partials are slightly out of tune on purpose of effect: at 262 Hz the second one runs
    // about 0.8 Hz fast, a slow beating that keeps the chord from sounding static.
    float tone = static_cast<float>(std::sin(phase) + 0.5 * std::sin(phase * 1.003 + 1.0) +
                                    0.25 * std::sin(2.0 * phase * 0.998));
    out[(first + i) % out.size()] += tone * envelope * level;
  }
}

// An upbeat eight-bar loop at 120 beats a minute: pad chords, bass, arpeggio and drums.
std::vector<float> music(int rate) {
  const double beat = 0.5;
  const int bars = 8;
  // Eight bars of four half-second beats make 16 s, the length synths() lists for this clip. The
  // two have to change together, or clipFrames gives a wrong length.
  std::vector<float> out = silence(bars * 4 * beat, rate);
  // C, G, A minor, F, twice.
  const int roots[] = {48, 43, 45, 41, 48, 43, 45, 41};
  const bool minor[] = {false, false, true, false, false, false, true, false};
  Noise noise(5);
  for (int bar = 0; bar < bars; ++bar) {
    double barStart = bar * 4 * beat;
    int root = roots[bar];
    int third = root + (minor[bar] ? 3 : 4), fifth = root + 7;
    for (int note : {root + 12, third + 12, fifth + 12})
      pad(out, rate, barStart, 4 * beat, noteFrequency(note), 0.045f);
    for (int step = 0; step < 8; ++step) {
      double t = barStart + step * beat * 0.5;
      // Steps alternate between the octave below the root and the root, with every fourth on the
      // low fifth: for root 48 the bar runs 36, 48, 36, 43, twice.
      int bass = step % 4 == 3 ? fifth - 12 : root - 12 + 12 * (step % 2);
      pluck(out, rate, t, beat * 0.5, noteFrequency(bass), 0.16f, 0.5f);
      const int arpeggio[] = {root + 24, third + 24, fifth + 24, third + 24 + 12};
      // Adding the bar number starts the pattern one note later in each bar. The last note begins
      // at 15.875 s, so pluck cuts it at the end of the buffer.
      pluck(out, rate, t + beat * 0.25, beat, noteFrequency(arpeggio[(step + bar) % 4]), 0.05f, 0.15f);
    }
    for (int b = 0; b < 4; ++b) {
      double t = barStart + b * beat;
      // Kick on every beat.
      auto first = static_cast<std::size_t>(t * rate);
      for (std::size_t i = 0; i < static_cast<std::size_t>(0.18 * rate) && first + i < out.size(); ++i) {
        double s = static_cast<double>(i) / rate;
        double frequency = 50.0 + 90.0 * std::exp(-s * 30.0);
        out[first + i] += static_cast<float>(std::sin(kTau * frequency * s) * std::exp(-s * 18.0) * 0.35);
      }
      // Hi-hat between the beats.
      auto hat = static_cast<std::size_t>((t + beat * 0.5) * rate);
      float last = 0.0f;
      for (std::size_t i = 0; i < static_cast<std::size_t>(0.05 * rate) && hat + i < out.size(); ++i) {
        float n = noise.next();
        // The difference between neighbouring noise values is a crude high-pass filter: slow
        // swings cancel out and the hiss stays.
        float high = n - last;
        last = n;
        out[hat + i] += high * static_cast<float>(std::exp(-static_cast<double>(i) / rate * 60.0)) * 0.05f;
      }
    }
  }
  return out;
}

std::vector<float> missile(int rate) {
  std::vector<float> out = silence(0.7, rate);
  Noise noise(11);
  LowPass filter;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    float envelope = static_cast<float>(std::min(1.0, t * 30.0) * std::exp(-t * 4.0));
    float cutoff = static_cast<float>(3000.0 * std::exp(-t * 2.5) + 300.0);
    float hiss = filter.run(noise.next(), cutoff, rate);
    // The pitch is the rate of change of the bracketed phase, 900 - 1000t Hz, so it falls from 900
    // Hz to 200 Hz over the clip's 0.7 s.
    float tone = static_cast<float>(std::sin(kTau * (900.0 * t - 500.0 * t * t)) * 0.25);
    out[i] = (hiss * 1.6f + tone) * envelope * 0.8f;
  }
  return out;
}

// Layers filtered noise, a low tone weighted by `thump` and a short noise burst weighted by
// `crack`. The rumble and the burst draw in turn from one noise source, so the same seed and rate
// repeat the same sound, and reordering the draws changes it.
std::vector<float> blast(int rate, double seconds, float thump, float crack, std::uint32_t seed) {
  std::vector<float> out = silence(seconds, rate);
  Noise noise(seed);
  LowPass low, lower;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    float rumble = lower.run(
        low.run(noise.next(), 900.0f * static_cast<float>(std::exp(-t * 2.0)) + 80.0f, rate), 400.0f, rate);
    // The phase's rate of change is 55 - 240e^(-8t) Hz: 185 Hz in size at the start, through zero
    // near 0.18 s, then up toward 55 Hz.
    float body =
        static_cast<float>(std::sin(kTau * (55.0 * t + 30.0 * std::exp(-t * 8.0))) * std::exp(-t * 5.0));
    float snap = noise.next() * static_cast<float>(std::exp(-t * 40.0));
    // Dividing by the length brings a blast of any duration down to e^(-3), about 5%, by its last
    // sample.
    float envelope = static_cast<float>(std::min(1.0, t * 300.0) * std::exp(-t * 3.0 / seconds));
    out[i] = (rumble * 3.0f + body * thump + snap * crack) * envelope * 0.7f;
  }
  return out;
}

std::vector<float> firework(int rate) {
  std::vector<float> out = silence(1.8, rate);
  Noise noise(23);
  // The whistle going up.
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.5 * rate); ++i) {
    double t = static_cast<double>(i) / rate;
    // The phase 1200t + 1400t² means a pitch of 1200 + 2800t Hz, which climbs to 2600 Hz as the
    // whistle fades out at 0.5 s.
    out[i] += static_cast<float>(std::sin(kTau * (1200.0 * t + 1400.0 * t * t)) * 0.18 *
                                 std::min(1.0, t * 20.0) * (1.0 - t / 0.5));
  }
  // The bang, then crackles.
  std::vector<float> bang = blast(rate, 0.8, 0.7f, 0.9f, 29);
  auto at = static_cast<std::size_t>(0.5 * rate);
  for (std::size_t i = 0; i < bang.size() && at + i < out.size(); ++i) out[at + i] += bang[i] * 0.8f;
  for (int pop = 0; pop < 22; ++pop) {
    // Noise in [-1, 1) becomes a start between 0.65 s and 1.65 s, so a 12 ms pop ends well before
    // the clip does.
    double start = 0.65 + 1.0 * (noise.next() * 0.5 + 0.5);
    auto first = static_cast<std::size_t>(start * rate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.012 * rate) && first + i < out.size(); ++i)
      out[first + i] +=
          noise.next() * 0.35f * static_cast<float>(1.0 - static_cast<double>(i) / (0.012 * rate));
  }
  return out;
}

std::vector<float> pickup(int rate) {
  std::vector<float> out = silence(0.45, rate);
  const int notes[] = {84, 88, 91, 96};
  // Notes start 60 ms apart and last 300 ms, so they overlap. The fourth would end at 0.48 s and
  // is cut at 0.45 s by pluck's bounds check.
  for (int i = 0; i < 4; ++i) pluck(out, rate, i * 0.06, 0.3, noteFrequency(notes[i]), 0.3f, 0.2f);
  return out;
}

// Two quick high-low tones, twice: a plane is coming straight at the craft.
std::vector<float> warning(int rate) {
  std::vector<float> out = silence(0.5, rate);
  const double tones[] = {1320.0, 990.0, 1320.0, 990.0};
  for (int n = 0; n < 4; ++n)
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.1 * rate); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double envelope = std::min(1.0, t * 400.0) * std::min(1.0, (0.1 - t) * 200.0);
      // Written without a bounds check: the last tone starts at 0.36 s and ends at 0.46 s, inside
      // the 0.5 s buffer. Longer or wider spaced tones need a longer clip.
      out[static_cast<std::size_t>(n * 0.12 * rate) + i] +=
          static_cast<float>(std::sin(kTau * tones[n] * t) * envelope * 0.3);
    }
  return out;
}

// The low-health alarm, a loop: a soft low heartbeat of two falling tones, then a rest.
std::vector<float> alarm(int rate) {
  std::vector<float> out = silence(1.0, rate);
  const double tones[] = {660.0, 440.0};
  for (int n = 0; n < 2; ++n)
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.16 * rate); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double envelope = std::min(1.0, t * 300.0) * std::exp(-t * 9.0);
      const double phase = kTau * tones[n] * t;
      out[static_cast<std::size_t>(n * 0.2 * rate) + i] +=
          static_cast<float>((std::sin(phase) + 0.3 * std::sin(3.0 * phase)) * envelope * 0.3);
    }
  return out;
}

std::vector<float> blip(int rate) {
  std::vector<float> out = silence(kBlipSeconds, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // The 0.09 is kBlipSeconds again. If only the constant grew, the envelope would turn negative
    // and swell again past 0.09 s.
    double envelope = std::min(1.0, t * 500.0) * (1.0 - t / 0.09);
    out[i] = static_cast<float>(std::sin(kTau * 880.0 * t) * envelope * 0.3);
  }
  return out;
}

// Each clip's length in seconds (as its maker sizes it) and its maker.
struct Synth {
  double seconds;
  std::function<std::vector<float>(int)> make;
};

const std::map<std::string, Synth>& synths() {
  static const std::map<std::string, Synth> table = {
      {"music", {16.0, music}},
      {"missile", {0.7, missile}},
      {"explosion", {1.3, [](int rate) { return blast(rate, 1.3, 1.0f, 0.4f, 17); }}},
      {"boom", {0.7, [](int rate) { return blast(rate, 0.7, 0.6f, 1.2f, 19); }}},
      {"firework", {1.8, firework}},
      {"pickup", {0.45, pickup}},
      {"warning", {0.5, warning}},
      {"alarm", {1.0, alarm}},
  };
  return table;
}

// Keeps loud clips inside [-1, 1] before mixing so several can play together.
void normalise(std::vector<float>& samples, float peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  // Only turns clips down, never up. A silent clip has a loudest sample of 0 and so never reaches
  // the division.
  if (loudest > peak)
    for (float& s : samples) s *= peak / loudest;
}

// Objects are numbered within their world: the serial of the world shown keeps the sources of two
// worlds shown one after the other apart.
std::uint64_t sourceKey(const SceneObject& object, std::size_t index, std::uint64_t worldSerial) {
  // Each object has sixteen slots: component 2 of object 3 gets 50 before the serial is mixed in.
  // A component at index 16 would share its key with the next object's first.
  return (worldSerial << 48) ^ (object.id() * 16u + index);
}

}  // namespace

bool isKnownClip(const std::string& name) { return synths().count(name) > 0; }

// A name not in the table still gives a sound, the blip. Music is held to a lower peak than the
// effects, which leaves them room in the mix.
AudioClip synthesiseClip(const std::string& name, int sampleRate) {
  AudioClip clip;
  clip.name = name;
  auto found = synths().find(name);
  clip.samples = found == synths().end() ? blip(sampleRate) : found->second.make(sampleRate);
  normalise(clip.samples, name == "music" ? 0.6f : 0.8f);
  return clip;
}

// Finds a clip's length without making it. It must truncate just as silence() does to agree with
// the made clip.
std::size_t clipFrames(const std::string& name, int sampleRate) {
  auto found = synths().find(name);
  double seconds = found == synths().end() ? kBlipSeconds : found->second.seconds;
  return static_cast<std::size_t>(seconds * sampleRate);
}

ClipBank::~ClipBank() {
  // The thread works on this object's members, so it has to end before they go; destroying a
  // joinable std::thread would also end the program.
  if (maker_.joinable()) maker_.join();
}

std::shared_ptr<const AudioClip> ClipBank::make(const std::string& name) const {
  if (!silent_) return std::make_shared<const AudioClip>(synthesiseClip(name, sampleRate_));
  // Zeros of the clip's full length, so that a source which doesn't loop still finishes when it
  // would with sound.
  AudioClip quiet{name, std::vector<float>(clipFrames(name, sampleRate_), 0.0f)};
  return std::make_shared<const AudioClip>(std::move(quiet));
}

// Null means the maker thread still has this clip to finish, and the caller should ask again, as
// update does on each call. A name neither made nor pending is synthesised on the calling thread.
std::shared_ptr<const AudioClip> ClipBank::get(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = clips_.find(name); found != clips_.end()) return found->second;
    if (pending_.count(name)) return nullptr;
  }
  // Made outside the lock, so the maker and the mixer never wait on each other's synthesis.
  std::shared_ptr<const AudioClip> clip = make(name);
  std::lock_guard lock(mutex_);
  // Two threads may have made the same clip meanwhile; emplace keeps the first and both callers
  // get that one.
  return clips_.emplace(name, std::move(clip)).first->second;
}

void ClipBank::makeInBackground(const std::vector<std::string>& names) {
#if SKYSHELL_ONE_THREAD
  // The browser build runs on one thread: the clips are made now.
  for (const std::string& name : names) get(name);
#else
  // Assigning over a joinable std::thread ends the program, so a second batch waits here for the
  // first.
  if (maker_.joinable()) maker_.join();
  {
    // Marked before the thread starts, so that a get right after this call returns null and
    // doesn't synthesise the same clip itself.
    std::lock_guard lock(mutex_);
    for (const std::string& name : names)
      if (!clips_.count(name)) pending_.insert(name);
  }
  maker_ = std::thread([this, names] {
    for (const std::string& name : names) {
      {
        std::lock_guard lock(mutex_);
        // A name made earlier, or listed twice and already done, is no longer pending.
        if (!pending_.count(name)) continue;
      }
      std::shared_ptr<const AudioClip> clip = make(name);
      std::lock_guard lock(mutex_);
      // Stored and unmarked under one lock: between the two steps get could otherwise find the
      // name in neither state it expects. A clip put in by add meanwhile is kept.
      clips_.emplace(name, std::move(clip));
      pending_.erase(name);
    }
  });
#endif
}

void ClipBank::add(AudioClip clip) {
  std::lock_guard lock(mutex_);
  // Copied first, because the move below takes the clip's own name with it. Voices already playing
  // a replaced clip keep the old one through their pointer.
  std::string name = clip.name;
  clips_[name] = std::make_shared<const AudioClip>(std::move(clip));
}

EarGains placeSound(const Listener& listener, glm::vec3 source) {
  constexpr float kNear = 12.0f;     // full loudness this close (the camera rides this far behind)
  constexpr float kPanDepth = 0.8f;  // the far ear keeps a little of a sound hard to one side
  const float a = glm::length(listener.position), b = glm::length(source);
  float distance = glm::distance(listener.position, source);
  if (a > 1e-3f && b > 1e-3f) {
    const float angle = std::acos(std::clamp(glm::dot(listener.position / a, source / b), -1.0f, 1.0f));
    // Distance runs around the sphere about the origin, at the mean of the two heights, joined
    // with the height difference. At radius 100 and a quarter turn apart that is 157, not the
    // straight 141. Positions too near the origin have no direction and keep the straight
    // distance.
    const float arc = angle * 0.5f * (a + b), rise = a - b;
    distance = std::sqrt(arc * arc + rise * rise);
  }
  const float loudness = kNear / std::max(distance, kNear);
  const glm::vec3 toward = source - listener.position;
  const float along = glm::length(toward), rightLength = glm::length(listener.right);
  float pan = 0.0f;
  if (along > 1e-4f && rightLength > 1e-4f)
    pan = std::clamp(glm::dot(toward / along, listener.right / rightLength), -1.0f, 1.0f) * kPanDepth;
  // Only the far ear is turned down: hard right has a pan of 0.8, which gives 0.2 left and 1
  // right, and a centred sound keeps both ears full.
  return {loudness * std::min(1.0f, 1.0f - pan), loudness * std::min(1.0f, 1.0f + pan)};
}

// The share of the gap to full gain won back per sample, set so that the gap shrinks to 1/e in a
// quarter of a second.
Limiter::Limiter(int sampleRate)
    : release_(1.0f - std::exp(-1.0f / (0.25f * static_cast<float>(std::max(sampleRate, 1))))) {}

void Limiter::run(float* stereo, int frames) {
  for (int i = 0; i < frames; ++i) {
    float& left = stereo[2 * i];
    float& right = stereo[2 * i + 1];
    const float peak = std::max(std::abs(left), std::abs(right));
    // The gain drops within the very sample that would pass the ceiling, then recovers slowly. One
    // gain for both ears keeps the sound's place, and it carries over from buffer to buffer.
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    left *= gain_;
    right *= gain_;
    gain_ += (1.0f - gain_) * release_;
  }
}

AudioMixer::AudioMixer(int sampleRate) : bank_(sampleRate), limiter_(sampleRate) {}

void AudioMixer::fadeVoice(Voice& voice, float seconds, int rate, bool in) {
  // Change per frame: two seconds at 48000 gives 1/96000. The step covers a whole fade, so a voice
  // only half faded in is gone in half the time.
  const float step = 1.0f / std::max(seconds * static_cast<float>(rate), 1.0f);
  voice.fadeStep = in ? step : -step;
}

void AudioMixer::update(const std::vector<SourceState>& sources, const Listener& listener) {
  // Clips are made outside the lock, so the audio thread never waits for synthesis.
  std::vector<std::shared_ptr<const AudioClip>> clips;
  clips.reserve(sources.size());
  for (const SourceState& source : sources)
    clips.push_back(source.playing ? bank_.get(source.clip) : nullptr);

  std::lock_guard lock(mutex_);
  std::map<std::uint64_t, Voice> next;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const SourceState& source = sources[i];
    if (!source.playing) continue;
    auto found = voices_.find(source.key);
    Voice voice;
    // The same play goes on only with the same play count and clip. A restarted source has a new
    // count and gets a fresh voice from the first sample.
    if (found != voices_.end() && found->second.playCount == source.playCount &&
        (!found->second.clip || found->second.clip->name == source.clip)) {
      voice = found->second;
      // A clip still being made when the source began is heard from its start once it is ready.
      if (!voice.clip) voice.clip = clips[i];
      // The clip ran out before the source was set to loop, so it starts over.
      if (voice.ended && source.loop) voice.ended = false, voice.position = 0;
    } else {
      voice.clip = clips[i];
      voice.playCount = source.playCount;
      if (source.fadeSeconds > 0.0f) {
        voice.fade = 0.0f;
        fadeVoice(voice, source.fadeSeconds, sampleRate(), true);
      }
    }
    const EarGains place =
        source.placed && listener.present ? placeSound(listener, source.position) : EarGains{};
    // Volumes come from the settings as stored: full is the most a source plays at.
    const float volume = std::isnan(source.volume) ? 0.0f : std::clamp(source.volume, 0.0f, 1.0f);
    voice.gains = {place.left * volume, place.right * volume};
    voice.loop = source.loop;
    voice.fadeSeconds = source.fadeSeconds;
    next.emplace(source.key, std::move(voice));
  }
  // A source that went with a fade time (the music of the scene just left) fades out.
  for (auto& [key, voice] : voices_) {
    // Voices without a fade time stop at once. A key that lives on in `next` is skipped too, so a
    // restart or a change of clip replaces the old voice without a fade.
    if (next.count(key) || voice.fadeSeconds <= 0.0f || voice.ended || !voice.clip) continue;
    fadeVoice(voice, voice.fadeSeconds, sampleRate(), false);
    fading_.push_back(std::move(voice));
  }
  voices_ = std::move(next);
}

bool AudioMixer::mixVoice(Voice& voice, float* out, int frames) {
  const std::vector<float>& samples = voice.clip->samples;
  // A negative applied gain marks a voice not mixed before: it starts at its gains instead of
  // gliding to them.
  const EarGains from = voice.applied.left < 0.0f ? voice.gains : voice.applied;
  for (int i = 0; i < frames; ++i) {
    if (voice.position >= samples.size()) {
      // A clip that ends exactly with the buffer is reported on the next call. Looping back reads
      // sample 0, so callers must pass over empty clips.
      if (!voice.loop) return true;
      voice.position = 0;
    }
    // Gains glide from the last buffer's to the new ones and arrive on the final frame, so a
    // moving source doesn't click at buffer edges.
    const float along = static_cast<float>(i + 1) / static_cast<float>(frames);
    if (voice.fadeStep != 0.0f) {
      voice.fade = std::clamp(voice.fade + voice.fadeStep, 0.0f, 1.0f);
      if (voice.fade >= 1.0f) voice.fadeStep = 0.0f;
    }
    const float s = samples[voice.position++] * voice.fade;
    out[2 * i] += s * (from.left + (voice.gains.left - from.left) * along);
    out[2 * i + 1] += s * (from.right + (voice.gains.right - from.right) * along);
  }
  voice.applied = voice.gains;
  return false;
}

void AudioMixer::mix(float* out, int frames) {
  std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& [key, voice] : voices_) {
    if (voice.ended || !voice.clip || voice.clip->samples.empty()) continue;
    if (mixVoice(voice, out, frames)) {
      // The ended voice stays in the map, so update doesn't start the same play again before the
      // source has been stopped, and its end is reported once.
      voice.ended = true;
      finished_.push_back({key, voice.playCount});
    }
  }
  // Clips here are not null, since update leaves out voices without one. A fading voice goes when
  // its clip ends or its fade reaches zero, and isn't reported as finished.
  std::erase_if(fading_, [&](Voice& voice) {
    if (voice.clip->samples.empty()) return true;
    return mixVoice(voice, out, frames) || voice.fade <= 0.0f;
  });
  limiter_.run(out, frames);
}

std::vector<AudioMixer::Finished> AudioMixer::takeFinished() {
  std::lock_guard lock(mutex_);
  std::vector<Finished> taken;
  // The swap empties the list, so each finish is handed out once; a caller that drops it leaves
  // the source playing by its own account.
  taken.swap(finished_);
  return taken;
}

std::size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size() + fading_.size();
}

std::vector<SourceState> collectSources(const World& world, std::uint64_t worldSerial) {
  std::vector<SourceState> states;
  for (const Ref<SceneObject>& held : world.objectsWithAudio()) {
    SceneObject* object = held.get();
    if (object->destroyed() || !object->activeInHierarchy()) continue;
    const auto& components = object->components();
    // The index counts all components, not just the audio ones, and stopFinishedSources has to
    // count the same way to arrive at the same keys.
    for (std::size_t i = 0; i < components.size(); ++i) {
      auto* source = dynamic_cast<AudioSource*>(components[i].get());
      if (!source || !source->enabled) continue;
      states.push_back({sourceKey(*object, i, worldSerial), source->clip, source->volume, source->loop,
                        source->isPlaying(), source->playCount(), source->inWorld,
                        object->transform().position(), source->fadeSeconds});
    }
  }
  return states;
}

Listener listenerOf(const World& world) {
  Ref<Camera> camera = world.mainCamera();
  if (!camera) return {};
  const Transform& at = camera->transform();
  return {true, at.position(), at.right()};
}

void stopFinishedSources(World& world, const std::vector<AudioMixer::Finished>& finished,
                         std::uint64_t worldSerial) {
  if (finished.empty()) return;
  for (const Ref<SceneObject>& held : world.objectsWithAudio()) {
    SceneObject* object = held.get();
    const auto& components = object->components();
    for (std::size_t i = 0; i < components.size(); ++i) {
      auto* source = dynamic_cast<AudioSource*>(components[i].get());
      if (!source) continue;
      std::uint64_t key = sourceKey(*object, i, worldSerial);
      // The play count spares a source started again since the mixer reached the end, and one now
      // set to loop is left for update to restart.
      for (const AudioMixer::Finished& done : finished)
        if (done.key == key && done.playCount == source->playCount() && !source->loop) source->stop();
    }
  }
}
