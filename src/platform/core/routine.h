#pragma once
// Waiting routines: C++20 coroutines owned by a component and resumed by the engine's frame loop.
//
//   Routine Door::open() {
//     co_await wait(1.5f);        // seconds of scaled time
//     co_await nextFrame();
//     co_await nextFixedStep();
//     co_await otherRoutine();    // runs it as a routine of the same component and waits for its end
//   }
#include <coroutine>
#include <exception>
#include <memory>
#include <string>

namespace somnia {

class Component;
class Engine;

enum class WaitKind { None, Seconds, Frame, FixedStep, Routine };

struct RoutineState;  // the engine's bookkeeping of one running routine

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    std::shared_ptr<RoutineState> waitFor;
    std::weak_ptr<RoutineState> self;  // set when started
    std::exception_ptr failure;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }

    template <class A>
    A&& await_transform(A&& a) { return std::forward<A>(a); }
    // `co_await someRoutine()` starts it beside this one and waits for it.
    struct ChildAwait;
    ChildAwait await_transform(Routine&& child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { reset(); handle_ = o.handle_; o.handle_ = {}; }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { reset(); }
  Handle release() { Handle h = handle_; handle_ = {}; return h; }
  explicit operator bool() const { return bool(handle_); }

 private:
  void reset() { if (handle_) handle_.destroy(); handle_ = {}; }
  Handle handle_;
};

// A started routine, for waiting on it or stopping it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const;
  const std::shared_ptr<RoutineState>& state() const { return state_; }

  bool await_ready() const noexcept { return !running(); }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Routine;
    h.promise().waitFor = state_;
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<RoutineState> state_;
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::Frame; }
  void await_resume() const noexcept {}
};

struct WaitFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::FixedStep; }
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitFixedStep nextFixedStep() { return {}; }

struct Routine::promise_type::ChildAwait {
  RoutineHandle child;
  bool await_ready() const noexcept { return !child.running(); }
  void await_suspend(Routine::Handle h) const noexcept { child.await_suspend(h); }
  void await_resume() const noexcept {}
};

}  // namespace somnia
