// The mixer's sums, its limiter, volume changes, loops, fades, where a placed source is heard, and
// the end of a clip.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/frontend/AudioMixer.h"
#include "support/TestWorld.h"

namespace {

// At this rate the 1000-sample clips below last an eighth of a second, or ten blocks of 100
// frames.
constexpr int kRate = 8000;

// With the same value throughout, a clip's output is its value times the volume wherever playback
// stands, so sums can be checked without following positions.
AudioClip constant(const std::string& name, float value, std::size_t length) {
  return {name, std::vector<float>(length, value)};
}

// The fields are filled by position; the fixed true in fifth place says the source is playing, and
// count is its play count.
SourceState playing(std::uint64_t key, const std::string& clip, float volume, bool loop = false,
                    unsigned count = 1) {
  return {key, clip, volume, loop, true, count};
}

struct MixerTest : ::testing::Test {
  AudioMixer mixer{kRate};
  std::vector<float> out;
  void SetUp() override {
    mixer.clips().add(constant("a", 0.3f, 1000));
    mixer.clips().add(constant("b", 0.5f, 1000));
  }
  // Mixes a block and returns the left channel of its last frame.
  float mixBlock(int frames = 100) {
    // Filled with 9, far outside the mixer's range of -1 to 1, so a frame that mix leaves
    // unwritten shows up.
    out.assign(static_cast<std::size_t>(frames) * 2, 9.0f);
    mixer.mix(out.data(), frames);
    // Left and right alternate, so 100 frames are 200 floats and the last left sample is at 198.
    // The last frame is the one to read because a volume ramp has arrived by then.
    return out[out.size() - 2];
  }
};

}  // namespace

TEST_F(MixerTest, SumsPlayingSourcesAtTheirVolumesAndClips) {
  struct Case {
    std::vector<SourceState> sources;
    float expected;
  };
  const Case cases[] = {
      {{}, 0.0f},
      {{playing(1, "a", 1.0f)}, 0.3f},
      {{playing(1, "a", 1.0f), playing(2, "b", 0.5f)}, 0.55f},
      {{playing(1, "b", 1.0f), playing(2, "b", 1.0f), playing(3, "b", 1.0f)}, Limiter::kCeiling},  // limited
      {{playing(1, "b", 0.0f)}, 0.0f},
      {{{1, "a", 1.0f, false, false, 1}}, 0.0f},  // not playing
      // Stored volumes come as they were stored: full is the most, nothing the least.
      {{playing(1, "a", 1.5f)}, 0.3f},
      {{playing(1, "a", INFINITY)}, 0.3f},
      {{playing(1, "a", -2.0f)}, 0.0f},
      {{playing(1, "a", NAN)}, 0.0f},
  };
  for (const Case& c : cases) {
    AudioMixer fresh(kRate);
    fresh.clips().add(constant("a", 0.3f, 1000));
    fresh.clips().add(constant("b", 0.5f, 1000));
    fresh.update(c.sources);
    std::vector<float> block(200);
    fresh.mix(block.data(), 100);
    EXPECT_NEAR(block[0], c.expected, 1e-5f) << c.sources.size() << " sources";
    EXPECT_FLOAT_EQ(block[0], block[1]) << "both channels";
  }
}

TEST_F(MixerTest, LimiterHoldsLoudSumsUnderTheCeilingAndLetsGoAfter) {
  // A tone, not a constant: a hard clip would flatten its tops, the limiter keeps its shape.
  AudioClip tone{"tone", std::vector<float>(4000)};
  for (std::size_t i = 0; i < tone.samples.size(); ++i)
    tone.samples[i] = 0.7f * static_cast<float>(std::sin(static_cast<double>(i) * 0.3));
  mixer.clips().add(tone);
  mixer.update({playing(1, "tone", 1.0f), playing(2, "tone", 1.0f), playing(3, "tone", 1.0f, false, 1)});
  std::vector<float> loud(2 * 2000);
  mixer.mix(loud.data(), 2000);
  float peak = 0.0f;
  for (float s : loud) peak = std::max(peak, std::abs(s));
  EXPECT_LE(peak, Limiter::kCeiling + 1e-6f);
  EXPECT_GT(peak, 0.9f);
  // Past the first peak the gain holds steady, so the wave keeps its shape: no run of samples
  // pinned at the ceiling as a clip would leave.
  int pinned = 0;
  for (std::size_t i = 200; i + 2 < loud.size(); i += 2)
    pinned +=
        std::abs(loud[i]) > Limiter::kCeiling - 1e-4f && std::abs(loud[i + 2]) > Limiter::kCeiling - 1e-4f;
  EXPECT_EQ(pinned, 0);
  // Quiet again: the gain comes back to full within two seconds.
  mixer.update({playing(4, "a", 0.5f, true)});
  for (int i = 0; i < kRate / 50; ++i) mixBlock();
  EXPECT_NEAR(mixBlock(), 0.15f, 1e-3f);
}

TEST_F(MixerTest, VolumeChangeIsHeardInTheNextBlock) {
  mixer.update({playing(1, "a", 1.0f, true)});
  EXPECT_NEAR(mixBlock(), 0.3f, 1e-5f);
  mixer.update({playing(1, "a", 0.5f, true)});
  // The change ramps over one block (no click), then holds.
  EXPECT_NEAR(mixBlock(), 0.15f, 1e-5f);
  // The block that carries the change begins near the old level and only its end has the new one;
  // the block after it is at 0.15 from its first frame.
  EXPECT_NEAR(out[0], 0.3f, 0.01f);
  EXPECT_NEAR(mixBlock(), 0.15f, 1e-5f);
  EXPECT_NEAR(out[0], 0.15f, 1e-5f);
}

TEST_F(MixerTest, NonLoopingClipEndsOnceAndLoopingClipWraps) {
  mixer.update({playing(1, "a", 1.0f, false, 4), playing(2, "b", 1.0f, true)});
  for (int i = 0; i < 10; ++i) mixBlock();  // exactly the clip's length
  // The clip's last sample has been played, but the end is reported only once a block finds
  // nothing more to play.
  EXPECT_TRUE(mixer.takeFinished().empty());
  mixBlock();
  auto finished = mixer.takeFinished();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].key, 1u);
  // The report carries the play count it belongs to, 4 here, which tells this playing apart from a
  // later one with the same key.
  EXPECT_EQ(finished[0].playCount, 4u);
  EXPECT_NEAR(out[0], 0.5f, 1e-5f) << "only the loop is left";
  mixBlock();
  EXPECT_TRUE(mixer.takeFinished().empty()) << "reported once";
}

TEST_F(MixerTest, NewPlayCountRestartsAndUnlistedSourcesFallSilent) {
  mixer.update({playing(1, "a", 1.0f, false, 1)});
  for (int i = 0; i < 11; ++i) mixBlock();
  EXPECT_NEAR(mixBlock(), 0.0f, 1e-6f);
  // Same key and clip, but a count of 2 instead of 1: that is what starts the finished clip again.
  mixer.update({playing(1, "a", 1.0f, false, 2)});
  EXPECT_NEAR(mixBlock(), 0.3f, 1e-5f);
  // An update lists all that should sound. Leaving a source out silences it by the end of the next
  // block, and its voice is then gone.
  mixer.update({});
  EXPECT_NEAR(mixBlock(), 0.0f, 1e-6f);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(MixerTest, AFadingSourceComesInAndGoesOutGently) {
  SourceState music = playing(1, "b", 1.0f, true);
  music.fadeSeconds = 0.1f;  // 800 frames at this rate
  mixer.update({music});
  float first = mixBlock();
  EXPECT_LT(first, 0.1f) << "starts low";
  for (int i = 0; i < 8; ++i) mixBlock();
  EXPECT_NEAR(mixBlock(), 0.5f, 1e-5f) << "full once faded in";
  // The scene ends: the music is not cut but fades over its time, then the voice goes.
  mixer.update({});
  float going = mixBlock();
  EXPECT_GT(going, 0.3f);
  EXPECT_LT(going, 0.5f);
  for (int i = 0; i < 8; ++i) mixBlock();
  EXPECT_NEAR(mixBlock(), 0.0f, 1e-6f);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

// A source is heard from its side of the listener, louder near than far, and measured round the
// planet: one on the far side is faint even though the straight line through the planet is short.
TEST(Placing, SourcesAreHeardFromTheirSideAndFadeWithDistanceOverThePlanet) {
  const Listener listener{true, {0.0f, 50.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
  struct Case {
    const char* what;
    glm::vec3 at;
    bool louderLeft, louderRight;
  };
  const Case cases[] = {
      {"left", {-8.0f, 50.0f, 0.0f}, true, false},
      {"right", {8.0f, 50.0f, 0.0f}, false, true},
      {"ahead", {0.0f, 50.0f, 8.0f}, false, false},
  };
  for (const Case& c : cases) {
    EarGains ears = placeSound(listener, c.at);
    EXPECT_EQ(ears.left > ears.right + 0.1f, c.louderLeft) << c.what;
    EXPECT_EQ(ears.right > ears.left + 0.1f, c.louderRight) << c.what;
    EXPECT_FLOAT_EQ(std::max(ears.left, ears.right), 1.0f) << c.what << " is near";
  }
  EarGains near = placeSound(listener, {0.0f, 50.0f, 20.0f});
  EarGains far = placeSound(listener, {0.0f, 50.0f, 40.0f});
  EXPECT_GT(near.left, far.left * 1.5f);
  // The far side of the planet: 100 units through it, about 157 round it.
  EarGains opposite = placeSound(listener, {0.0f, -50.0f, 0.0f});
  EXPECT_NEAR(opposite.left, 12.0f / (50.0f * 3.14159265f), 0.01f);
}

// The whole road: a plane firing to the craft's left in a world with a camera is louder in the
// left channel of the mix; the music, not placed, stays even.
TEST(Placing, ASourceToTheCraftsLeftPlaysLouderOnTheLeft) {
  TestWorld t;
  t.build([&](World& w) {
    SceneObject& camera = w.createObject("Camera");
    camera.setTag("MainCamera");
    camera.addComponent<Camera>();
    camera.transform().setPosition({0.0f, 52.0f, -8.0f});
    SceneObject& shot = w.createObject("Shot");
    shot.transform().setPosition({-10.0f, 50.0f, 0.0f});
    auto& fire = shot.addComponent<AudioSource>();
    fire.clip = "a";
  });
  t.frame();
  AudioMixer mixer(kRate);
  mixer.clips().add(constant("a", 0.3f, 1000));
  mixer.update(collectSources(t.world()), listenerOf(t.world()));
  std::vector<float> block(200);
  mixer.mix(block.data(), 100);
  EXPECT_GT(block[0], block[1] * 2.0f) << "left " << block[0] << ", right " << block[1];
  EXPECT_GT(block[1], 0.0f) << "the far ear still hears it";

  SourceState music = playing(9, "a", 1.0f, true);
  music.position = {-10.0f, 50.0f, 0.0f};  // placed false: where it is does not matter
  mixer.update({music}, listenerOf(t.world()));
  mixer.mix(block.data(), 100);
  EXPECT_FLOAT_EQ(block[198], block[199]);
}

TEST(Clips, SynthesisedClipsStayInRangeAndUnknownNamesBlip) {
  for (const char* name : {"music", "missile", "explosion", "boom", "firework", "pickup", "no such clip"}) {
    AudioClip clip = synthesiseClip(name, 22050);
    ASSERT_FALSE(clip.samples.empty()) << name;
    float peak = 0.0f;
    for (float s : clip.samples) {
      ASSERT_TRUE(std::isfinite(s)) << name;
      peak = std::max(peak, std::abs(s));
    }
    EXPECT_LE(peak, 0.81f) << name;
    EXPECT_GT(peak, 0.05f) << name << " is silent";
    // Known without making it; a bank without a sound device makes silence of that length.
    EXPECT_EQ(clipFrames(name, 22050), clip.samples.size()) << name;
    // A silent bank keeps the lengths, so a clip lasts as long without a sound device as with one.
    ClipBank silent(22050);
    silent.setSilent(true);
    auto quiet = silent.get(name);
    ASSERT_TRUE(quiet) << name;
    EXPECT_EQ(quiet->samples.size(), clip.samples.size()) << name;
    EXPECT_TRUE(std::all_of(quiet->samples.begin(), quiet->samples.end(), [](float s) { return s == 0.0f; }))
        << name;
  }
  // An unknown name still gives a short audible blip, though isKnownClip denies it.
  EXPECT_LT(synthesiseClip("no such clip", 22050).seconds(22050), 0.2);
  EXPECT_FALSE(isKnownClip("no such clip"));
  // The music is a loop of whole bars.
  EXPECT_NEAR(synthesiseClip("music", 22050).seconds(22050), 16.0, 0.01);
}

// A source that starts while its clip is still being made is silent until the clip is ready, then
// heard from the clip's start; the frame that started it did not wait.
TEST(Clips, AClipMadeInTheBackgroundIsHeardFromItsStartOnceReady) {
  AudioMixer mixer(22050);
  mixer.clips().makeInBackground({"pickup"});
  SourceState source;
  source.key = 1;
  source.clip = "pickup";
  source.playing = true;
  source.playCount = 1;
  std::vector<float> out(2 * 64);
  std::shared_ptr<const AudioClip> ready;
  // At most 2000 tries with a millisecond's sleep, so a clip that never gets ready fails the test
  // instead of hanging it.
  for (int tries = 0; !ready && tries < 2000; ++tries) {
    mixer.update({source});
    // Once the clip is there the loop ends without mixing, so the block checked below is the first
    // that can be heard.
    ready = mixer.clips().get("pickup");
    if (!ready) {
      mixer.mix(out.data(), 64);
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_TRUE(ready);
  mixer.update({source});
  mixer.mix(out.data(), 64);
  // The source's volume was left at its default, and the samples are expected back unscaled, apart
  // from clipping. Only the left channel is compared.
  for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(out[2 * i], std::clamp(ready->samples[i], -1.0f, 1.0f)) << i;
}

TEST(Clips, FinishedSourcesStopAndTheRestKeepPlaying) {
  TestWorld t;
  AudioSource* once = nullptr;
  AudioSource* loop = nullptr;
  t.build([&](World& w) {
    auto& a = w.createObject("Sound").addComponent<AudioSource>();
    a.clip = "a";
    once = &a;
    auto& b = w.createObject("Music").addComponent<AudioSource>();
    b.clip = "b";
    b.loop = true;
    loop = &b;
  });
  // Nobody calls play: one frame of the world is enough to set the new sources going.
  t.frame();
  ASSERT_TRUE(once->isPlaying());
  AudioMixer mixer(kRate);
  mixer.clips().add(constant("a", 0.3f, 150));
  mixer.clips().add(constant("b", 0.5f, 150));
  mixer.update(collectSources(t.world()));
  std::vector<float> block(400);
  // 200 frames run past the clips' 150, so the single one ends within this block while the loop
  // wraps round.
  mixer.mix(block.data(), 200);
  stopFinishedSources(t.world(), mixer.takeFinished());
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(loop->isPlaying());
  // Played again: a new voice from the start.
  once->play();
  mixer.update(collectSources(t.world()));
  mixer.mix(block.data(), 10);
  // 0.3 from the restarted clip plus 0.5 from the loop, right from the first frame.
  EXPECT_NEAR(block[0], 0.8f, 1e-5f);
}
