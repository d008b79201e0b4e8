/*
 * Streams the mixer's output to an OpenAL source through a ring of kBlocks buffers. After open(),
 * feed() fills and queues the whole ring once, then refills the buffers that have been played; it
 * must be called often enough that the queue does not run out. feedInBackground() does this on a
 * thread where the build allows one, and close() ends that thread before freeing anything.
 */
#include "app/frontend/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/frontend/AudioMixer.h"
#include "app/frontend/Platform.h"

SoundOutput::~SoundOutput() { close(); }

bool SoundOutput::open(int sampleRate, std::string& error) {
  rate_ = sampleRate;
  device_ = alcOpenDevice(nullptr);
  if (!device_) {
    error = "no sound device";
    return false;
  }
  const ALCint attributes[] = {ALC_FREQUENCY, sampleRate, 0};
  context_ = alcCreateContext(device_, attributes);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    error = "the sound device gave no context";
    // close() copes with a half-opened device, since it frees only what was made.
    close();
    return false;
  }
  alGenSources(1, &source_);
  alGenBuffers(kBlocks, buffers_);
  // The mix is already placed in stereo: the stream plays straight on, at the listener.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  if (alGetError() != AL_NO_ERROR) {
    error = "the sound device refused a stream";
    close();
    return false;
  }
  return true;
}

void SoundOutput::feed(AudioMixer& mixer) {
  if (!source_) return;
  if (!primed_) {
    for (ALuint buffer : buffers_) fill(mixer, buffer);
    alSourceQueueBuffers(source_, kBlocks, buffers_);
    primed_ = true;
  } else {
    ALint done = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source_, 1, &buffer);
      fill(mixer, buffer);
      alSourceQueueBuffers(source_, 1, &buffer);
    }
  }
  // This also starts the first playback, once the ring is queued.
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A source that ran dry (a page in the background, a stalled feeder) starts again.
  if (state != AL_PLAYING) alSourcePlay(source_);
}

void SoundOutput::feedInBackground(AudioMixer& mixer) {
#if SKYSHELL_ONE_THREAD
  // The browser build has one thread: it feeds once a frame.
  (void)mixer;
#else
  // A second call starts no second thread. The mixer is held by reference and must live until
  // close() has joined the feeder.
  if (!source_ || feeding_) return;
  feeding_ = true;
  feeder_ = std::thread([this, &mixer] {
    while (feeding_) {
      feed(mixer);
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  });
#endif
}

void SoundOutput::close() {
  // The feeder uses the source and buffers, so it must be joined before they go.
  feeding_ = false;
  if (feeder_.joinable()) feeder_.join();
  // The source goes before its buffers: OpenAL will not delete buffers still attached to one.
  if (source_) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
  }
  if (buffers_[0]) alDeleteBuffers(kBlocks, buffers_);
  source_ = 0;
  std::fill(std::begin(buffers_), std::end(buffers_), 0u);
  primed_ = false;
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(context_);
  if (device_) alcCloseDevice(device_);
  // Nulled so that the destructor can call close() again after an explicit one.
  context_ = nullptr;
  device_ = nullptr;
}

void SoundOutput::fill(AudioMixer& mixer, ALuint buffer) {
  mixed_.resize(kFrames * 2);
  mixer.mix(mixed_.data(), kFrames);
  samples_.resize(mixed_.size());
  // Clamped first, so loud mixes flatten instead of wrapping: 1.5 becomes 32767, and 0.5 becomes
  // 16384.
  for (std::size_t i = 0; i < mixed_.size(); ++i)
    samples_[i] = static_cast<ALshort>(std::lround(std::clamp(mixed_[i], -1.0f, 1.0f) * 32767.0f));
  // OpenAL copies the samples, so samples_ can be reused for the next block.
  alBufferData(buffer, AL_FORMAT_STEREO16, samples_.data(),
               static_cast<ALsizei>(samples_.size() * sizeof(ALshort)), rate_);
}
