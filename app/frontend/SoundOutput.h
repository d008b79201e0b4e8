#pragma once
// The sound device, through OpenAL on every platform (OpenAL Soft on desktop, the browser's Web
// Audio underneath in the web build): one streaming source that plays the mixer's blocks, kept a
// few blocks ahead. The browser feeds it once a frame; the desktop keeps a small thread at it,
// so a slow frame does not starve the sound.

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class AudioMixer;

class SoundOutput {
 public:
  static constexpr int kBlocks = 6, kFrames = 1024;

  SoundOutput() = default;
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Opens the default device at the mixer's rate; false with a message when there is none.
  bool open(int sampleRate, std::string& error);
  bool isOpen() const { return source_ != 0; }
  // Refills the blocks the device has played and keeps the source playing.
  void feed(AudioMixer& mixer);
  // Feeds from a thread of its own every few milliseconds until close().
  void feedInBackground(AudioMixer& mixer);
  void close();

 private:
  void fill(AudioMixer& mixer, ALuint buffer);

  int rate_ = 48000;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  ALuint source_ = 0;
  ALuint buffers_[kBlocks] = {};
  bool primed_ = false;
  std::vector<float> mixed_;
  std::vector<ALshort> samples_;
  std::atomic<bool> feeding_{false};
  std::thread feeder_;
};
