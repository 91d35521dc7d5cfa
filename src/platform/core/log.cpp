/*
 * Stamps each text with its level, context path and frame, then passes the line to the sinks
 * directly, in the order they were added. Log itself stores no lines; LogCapture is a sink that
 * does.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/object.h"

namespace somnia {

std::string_view levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Debug: return "DEBUG";
  }
  return "INFO";
}

int Log::addSink(Sink sink) {
  sinks_.emplace_back(nextId_, std::move(sink));
  // Ids are not reused, so removing an old id cannot hit a newer sink.
  return nextId_++;
}

void Log::removeSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Log::write(LogLevel level, std::string_view text, const GameObject* context) {
  LogLine line{level, std::string(text), context ? context->path() : std::string(), frame_};
  // A sink must not add or remove sinks while it runs, since that would invalidate this loop.
  for (auto& [id, sink] : sinks_) sink(line);
}

Log::Sink stdoutSink() {
  return [](const LogLine& line) {
    if (line.level == LogLevel::Debug) return;
    // A string_view need not end in a null character, so its length is passed along.
    std::printf("[frame %ld] %.*s: %s\n", line.frame, static_cast<int>(levelName(line.level).size()),
                levelName(line.level).data(), line.text.c_str());
    std::fflush(stdout);
  };
}

LogCapture::LogCapture(Log& log) : log_(log) {
  // The sink holds this, so the capture must stay at one address, and the log must outlive it.
  id_ = log_.addSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { log_.removeSink(id_); }

std::vector<std::string> LogCapture::texts(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(std::string_view fragment) const {
  return std::count_if(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

}  // namespace somnia
