#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace somnia {

// Where and why an asset file could not be read. Line and column count from 1; 0 when not known.
struct LoadError {
  std::string file;
  int line = 0;
  int column = 0;
  std::string field;  // e.g. "curves[1].keys[0].time"; empty for problems with the whole file
  std::string message;

  // "file:line:column: field: message", leaving out the parts that are not known.
  std::string describe() const;
};

// The asset read from a file, or why it could not be read.
template <class T>
class LoadResult {
 public:
  LoadResult(T value) : data_(std::move(value)) {}
  LoadResult(LoadError error) : data_(std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Asking for the value of a failed load is a programming error; it throws std::logic_error.
  const T& value() const& {
    requireValue();
    return std::get<0>(data_);
  }
  T& value() & {
    requireValue();
    return std::get<0>(data_);
  }
  T&& value() && {
    requireValue();
    return std::get<0>(std::move(data_));
  }
  const LoadError& error() const {
    if (ok()) throw std::logic_error("the load succeeded; there is no error");
    return std::get<1>(data_);
  }

 private:
  void requireValue() const {
    if (!ok()) throw std::logic_error("the load failed: " + std::get<1>(data_).describe());
  }
  std::variant<T, LoadError> data_;
};

}  // namespace somnia
