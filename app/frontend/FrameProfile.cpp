/*
 * Splits each window frame's time among its parts and keeps smoothed, worst and whole-run figures.
 * FrameProfiler reads the clock and feeds FrameProfile: beginFrame, a mark after each step, then
 * endFrame. A frame's total is known only when the next one begins, so beginFrame also files the
 * frame before it, and summary covers the filed frames alone.
 */
#include "app/frontend/FrameProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* framePartName(FramePart part) {
  switch (part) {
    case FramePart::Events:
      return "events";
    case FramePart::World:
      return "world";
    case FramePart::Gather:
      return "gather";
    case FramePart::Scene:
      return "scene";
    case FramePart::Ui:
      return "ui";
    case FramePart::Present:
      return "present";
    case FramePart::Count:
      break;
  }
  return "?";
}

void FrameProfile::beginFrame(double now) {
  // The whole frame runs from one frame's start to the next, so waits between frames count.
  if (frameStart_ >= 0.0) {
    double total = now - frameStart_;
    // The first total seeds the average; after that each new one counts for a tenth: 10 ms
    // followed by 20 ms gives 11.
    smoothedFrame_ = smoothedFrame_ == 0.0 ? total : smoothedFrame_ * 0.9 + total * 0.1;
    worstWindow_ = std::max(worstWindow_, total);
    // The shown worst changes once in 60 measured frames, then holds while the next 60 are
    // gathered.
    if (++worstFrames_ >= 60) worstShown_ = worstWindow_, worstWindow_ = 0.0, worstFrames_ = 0;
    frames_.push_back({current_, total});
  }
  frameStart_ = now;
  lastMark_ = now;
  current_.fill(0.0);
}

void FrameProfile::mark(FramePart part, double now) {
  // Adding lets a part be marked more than once in a frame. `part` must not be Count, which would
  // index past the array.
  current_[static_cast<std::size_t>(part)] += now - lastMark_;
  lastMark_ = now;
}

void FrameProfile::endFrame() {
  for (std::size_t i = 0; i < kParts; ++i)
    smoothed_[i] = smoothed_[i] == 0.0 ? current_[i] : smoothed_[i] * 0.9 + current_[i] * 0.1;
}

FrameProfile::Summary FrameProfile::summary(std::size_t skip) const {
  Summary s;
  // Past this point there is at least one frame, so the divisions and the lookups in `totals`
  // below are valid.
  if (frames_.size() <= skip) return s;
  std::vector<double> totals;
  for (std::size_t f = skip; f < frames_.size(); ++f) {
    for (std::size_t i = 0; i < kParts; ++i) s.mean[i] += frames_[f].parts[i];
    totals.push_back(frames_[f].total);
    s.meanFrame += frames_[f].total;
    if (frames_[f].total > 1000.0 / 60.0) s.overBudget += 1.0;
  }
  s.frames = totals.size();
  const auto n = static_cast<double>(s.frames);
  for (double& m : s.mean) m /= n;
  s.meanFrame /= n;
  s.overBudget /= n;
  std::sort(totals.begin(), totals.end());
  s.medianFrame = totals[totals.size() / 2];
  // With 200 frames this is index 190 of the sorted totals, and the median is index 100.
  s.p95Frame = totals[std::min(totals.size() - 1, totals.size() * 95 / 100)];
  return s;
}

std::string FrameProfile::describe(const Summary& s) {
  char line[512];
  int at = std::snprintf(line, sizeof line,
                         "%zu frames: mean %.2f ms (median %.2f, 95%% %.2f, %.0f%% over 16.7):", s.frames,
                         s.meanFrame, s.medianFrame, s.p95Frame, s.overBudget * 100.0);
  // snprintf returns the length it wanted to write, so `at` can pass the buffer's end; the loop
  // then stops and the text stays cut.
  for (std::size_t i = 0; i < kParts && at > 0 && at < static_cast<int>(sizeof line); ++i)
    at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), " %s %.2f",
                        framePartName(static_cast<FramePart>(i)), s.mean[i]);
  return line;
}

FrameProfiler::FrameProfiler(std::function<double()> clock, std::function<void()> waitForGpu)
    : clock_(std::move(clock)), waitForGpu_(std::move(waitForGpu)) {}

void FrameProfiler::readEnvironment() {
  const char* level = std::getenv("SKYSHELL_PROFILE");
  printing_ = level && *level && std::strcmp(level, "0") != 0;
  // 2: the drawing steps wait for the GPU, so each is charged its own work.
  waiting_ = printing_ && std::strcmp(level, "2") == 0;
}

void FrameProfiler::stepDone(FramePart part) {
  // The wait comes before the clock is read, so the GPU's work is charged to this part and not the
  // next.
  if (waitsForGpu() && (part == FramePart::Scene || part == FramePart::Ui)) waitForGpu_();
  profile_.mark(part, clock_());
}
