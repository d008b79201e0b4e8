#pragma once
// Timed sequences: a behaviour member returning Sequence may `co_await waitSeconds(s)` (scaled
// game time, stands still at time scale 0) or `co_await nextFrame()` (the next rendered frame).
// Take arguments by value; never a lambda coroutine with captures.

#include <coroutine>
#include <exception>
#include <utility>

class Sequence {
 public:
  enum class Wait { None, Seconds, Frame };

  struct promise_type {
    Wait wait = Wait::None;
    double seconds = 0.0;  // length of the current wait in scaled seconds
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle handle) : handle_(handle) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

struct WaitSecondsAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const noexcept {
    handle.promise().wait = Sequence::Wait::Seconds;
    handle.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const noexcept { handle.promise().wait = Sequence::Wait::Frame; }
  void await_resume() const noexcept {}
};

inline WaitSecondsAwaiter waitSeconds(double seconds) { return {seconds}; }
inline NextFrameAwaiter nextFrame() { return {}; }
