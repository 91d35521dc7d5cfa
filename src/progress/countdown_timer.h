#pragma once
// A countdown of minutes on a 3D text label, "minutes:seconds:hundredths", that shows one object and hides
// another once when the time is up.
#include "platform/core/registry.h"

namespace somnia {

class CountdownTimer : public Component {
 public:
  float m_startingMinutes = 1;
  bool m_startTimer = false;  // set at start: the countdown runs
  ObjectRef m_timerLabel;     // carries the TextMesh that shows the time
  ObjectRef m_ActiveEndTime;  // activated when the time is up
  ObjectRef m_StopEndTime;    // deactivated when the time is up

  // The parts of the display and the time left, in hundredths of a second.
  float m_miliseconds = 0;
  float m_seconds = 0;
  float m_mins = 0;
  float m_totalmiliseconds = 0;
  float m_endTimer = 1;  // 1 until the end actions have run

  void start() override { Init(m_startingMinutes); }
  void update() override;
  // Counts down again from `p_startingTime` minutes; the seconds and hundredths parts are kept, and end
  // actions that already ran do not run again.
  void Init(float p_startingTime);
  // true lets the countdown run, false stops it.
  void PauseTimer(bool p_pause) { m_startTimer = p_pause; }

  static void describe(TypeBuilder<CountdownTimer>& t);
};

}  // namespace somnia
