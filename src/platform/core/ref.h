#pragma once
// Safe handles to engine-owned things. A handle to something destroyed, or never set, reads as missing;
// using it raises MissingReference, which the engine catches around every callback.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace somnia {

// The engine's own failure: raised for missing references and bad indices, caught and logged per callback.
class EngineFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MissingReference : public EngineFailure {
 public:
  using EngineFailure::EngineFailure;
};

struct LifeToken {};

// Base of everything a handle can point at: the token dies with the thing.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  bool alive() const { return token_ != nullptr; }
  std::weak_ptr<LifeToken> lifeToken() const { return token_; }

 protected:
  void endLife() { token_.reset(); }

 private:
  std::shared_ptr<LifeToken> token_;
};

[[noreturn]] void throwMissing(const char* what);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), token_(p ? p->lifeToken() : std::weak_ptr<LifeToken>()) {}
  Ref(T& p) : Ref(&p) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.get()), token_(other.get() ? other.get()->lifeToken() : std::weak_ptr<LifeToken>()) {}

  T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  explicit operator bool() const { return get() != nullptr; }
  bool missing() const { return get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T& deref() const {
    T* p = get();
    if (!p) throwMissing(T::kRefWhat);
    return *p;
  }
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

// A list whose out-of-range index raises the engine's failure instead of undefined behaviour.
template <class T>
class List : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  using std::vector<T>::size;
  T& operator[](std::size_t i) { check(i); return std::vector<T>::operator[](i); }
  const T& operator[](std::size_t i) const { check(i); return std::vector<T>::operator[](i); }
  T& at(std::size_t i) { return (*this)[i]; }
  const T& at(std::size_t i) const { return (*this)[i]; }

 private:
  void check(std::size_t i) const {
    if (i >= size())
      throw EngineFailure("index " + std::to_string(i) + " is outside a list of " + std::to_string(size()));
  }
};

}  // namespace somnia
