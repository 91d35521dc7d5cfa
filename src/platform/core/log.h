#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace somnia {

class GameObject;

// Debug lines are for the log file and for tests: what the game did (a gaze button fired) and what the
// libraries said (the sound system's start-up notes). The terminal leaves them out.
enum class LogLevel { Info, Warning, Error, Debug };
std::string_view levelName(LogLevel level);  // "INFO", "WARNING", "ERROR", "DEBUG"

struct LogLine {
  LogLevel level;
  std::string text;
  std::string context;  // path of the context object, or empty
  long frame;
};

// The engine's log. Texts stand exactly as given; sinks decide how to print them.
class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;
  int addSink(Sink sink);
  void removeSink(int id);

  void info(std::string_view text, const GameObject* context = nullptr) { write(LogLevel::Info, text, context); }
  void warning(std::string_view text, const GameObject* context = nullptr) { write(LogLevel::Warning, text, context); }
  void error(std::string_view text, const GameObject* context = nullptr) { write(LogLevel::Error, text, context); }
  void debug(std::string_view text, const GameObject* context = nullptr) { write(LogLevel::Debug, text, context); }
  void write(LogLevel level, std::string_view text, const GameObject* context = nullptr);

  void setFrame(long frame) { frame_ = frame; }

 private:
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
  long frame_ = 0;
};

// Prints "[frame N] LEVEL: text" to standard output, leaving out debug lines.
Log::Sink stdoutSink();

// Keeps every line, for tests.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  std::vector<std::string> texts(LogLevel level) const;
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  Log& log_;
  int id_;
  std::vector<LogLine> lines_;
};

}  // namespace somnia
