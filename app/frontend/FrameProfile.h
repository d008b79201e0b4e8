#pragma once
// Where a window frame's time goes: input events, the world's frame, gathering the scene, drawing
// it, the on-screen controls, and handing the picture over. The F3 overlay shows the smoothed
// figures; SKYSHELL_PROFILE=1 also waits for the renderer after each drawing part (so software
// rasterising is charged to the part that asked for it) and prints a summary at exit.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class FramePart { Events, World, Gather, Scene, Ui, Present, Count };

const char* framePartName(FramePart part);

class FrameProfile {
 public:
  static constexpr std::size_t kParts = static_cast<std::size_t>(FramePart::Count);

  // Starts a frame's timing at this moment (milliseconds on any steady clock).
  void beginFrame(double nowMilliseconds);
  // Charges the time since the last mark to `part`.
  void mark(FramePart part, double nowMilliseconds);
  // Closes the frame: the whole frame is the time since the previous frame began.
  void endFrame();

  // Smoothed over the last frames.
  double smoothed(FramePart part) const { return smoothed_[static_cast<std::size_t>(part)]; }
  double smoothedFrame() const { return smoothedFrame_; }
  // The worst whole frame of the last full second of frames.
  double worstFrame() const { return worstShown_; }

  // Frames after the first `skip` (start-up): mean of each part and of the whole frame, and the
  // share of frames over 1/60 s.
  struct Summary {
    std::size_t frames = 0;
    std::array<double, kParts> mean{};
    double meanFrame = 0.0, medianFrame = 0.0, p95Frame = 0.0;
    double overBudget = 0.0;
  };
  Summary summary(std::size_t skip) const;
  static std::string describe(const Summary& summary);

 private:
  double frameStart_ = -1.0, lastMark_ = 0.0;
  std::array<double, kParts> current_{}, smoothed_{};
  double smoothedFrame_ = 0.0, worstWindow_ = 0.0, worstShown_ = 0.0;
  int worstFrames_ = 0;
  struct Frame {
    std::array<double, kParts> parts;
    double total;
  };
  std::vector<Frame> frames_;
};

// Times the steps of the window's frame from outside them: the frame calls stepDone after each
// step, and the steps themselves hold no timing code. SKYSHELL_PROFILE=1 asks for the summary at
// exit; =2 also waits for the GPU after the drawing steps.
class FrameProfiler {
 public:
  // `clock` gives steady milliseconds; `waitForGpu` blocks until the GPU is done.
  FrameProfiler(std::function<double()> clock, std::function<void()> waitForGpu);
  void readEnvironment();
  bool printsSummary() const { return printing_; }
  bool waitsForGpu() const { return waitForGpu_ && waiting_; }

  void beginFrame() { profile_.beginFrame(clock_()); }
  void stepDone(FramePart part);
  void endFrame() { profile_.endFrame(); }
  const FrameProfile& profile() const { return profile_; }

 private:
  std::function<double()> clock_;
  std::function<void()> waitForGpu_;
  bool printing_ = false, waiting_ = false;
  FrameProfile profile_;
};
