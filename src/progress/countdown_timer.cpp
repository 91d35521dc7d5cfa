/*
 * Counts down in two parallel forms: minutes, seconds and hundredths for the label, and one total
 * that decides when time is up. Init sets the total and the minutes, and update takes the same
 * frame time from the hundredths and the total. Once the total has dropped below zero, a later
 * update clears the parts and swaps the two objects.
 */
#include "progress/countdown_timer.h"

#include <cmath>

#include "platform/render/text_mesh.h"
#include "progress/texts.h"

namespace somnia {

namespace {

// A message argument as a switch: a number is true unless 0, a text is "true" or "false"; none is false.
bool switchOf(const MessageArg& arg) {
  if (auto number = arg.number()) return *number != 0;
  if (auto text = arg.text()) {
    if (*text == "true" || *text == "True") return true;
    if (*text == "false" || *text == "False") return false;
    throw EngineFailure("PauseTimer expects true or false, got \"" + *text + "\"");
  }
  // A PauseTimer message without an argument therefore stops the countdown.
  return false;
}

// The failure is raised before Init is entered, so a bad argument leaves the running countdown as
// it was.
float minutesOf(const MessageArg& arg) {
  if (auto number = arg.number()) return *number;
  throw EngineFailure("Init expects a number of minutes, got " + arg.describe());
}

}  // namespace

void CountdownTimer::describe(TypeBuilder<CountdownTimer>& t) {
  t.field("m_startingMinutes", &CountdownTimer::m_startingMinutes)
      .field("m_startTimer", &CountdownTimer::m_startTimer)
      .field("m_timerLabel", &CountdownTimer::m_timerLabel)
      .field("m_ActiveEndTime", &CountdownTimer::m_ActiveEndTime)
      .field("m_StopEndTime", &CountdownTimer::m_StopEndTime)
      .message("Init", [](CountdownTimer& self, const MessageArg& a) { self.Init(minutesOf(a)); })
      .message("PauseTimer", [](CountdownTimer& self, const MessageArg& a) { self.PauseTimer(switchOf(a)); });
}

void CountdownTimer::Init(float p_startingTime) {
  m_totalmiliseconds = p_startingTime * 60 * 100;
  m_mins = p_startingTime;
  m_startTimer = true;
}

void CountdownTimer::update() {
  const float hundredths = 100 * engine().time().deltaTime;
  if (m_startTimer && m_totalmiliseconds >= 0) {
    // Borrows from the next larger part. A fresh one-minute start goes from 1:0:0 to 0:59:99, and
    // a frame of 0.25 s then leaves 74 hundredths.
    if (m_miliseconds <= 0) {
      if (m_seconds > 0) {
        m_seconds -= 1;
      } else {
        m_mins -= 1;
        m_seconds = 59;
      }
      m_miliseconds = 99;
    }
    m_miliseconds -= hundredths;
    m_totalmiliseconds -= hundredths;
  } else if (m_totalmiliseconds <= 0) {
    // Also reached while stopped if the total is used up. Stopped with time left, neither branch
    // runs and the label keeps its time.
    m_miliseconds = m_seconds = m_mins = 0;
    if (m_endTimer == 1) {
      m_ActiveEndTime->setActive(true);
      m_StopEndTime->setActive(false);
      m_endTimer = 0;
    }
  }
  // Hundredths below 10, negative ones too, follow a "0": "0:59:05", "0:0:0-12".
  const int h = static_cast<int>(std::trunc(m_miliseconds));
  textMeshOn(*m_timerLabel).text =
      floatText(m_mins) + ":" + floatText(m_seconds) + ":" + (h > 9 ? "" : "0") + std::to_string(h);
}

}  // namespace somnia
