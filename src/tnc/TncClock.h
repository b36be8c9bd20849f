// The TNC's own real-time clock, set with K and read back by K and the link-status time stamps.
#pragma once

#include <cstdint>
#include <string>

#include "tnc/Text.h"

namespace tncsim {

struct CivilTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

std::int64_t CivilToSeconds(const CivilTime& c);  // seconds since 1970-01-01 00:00:00
CivilTime SecondsToCivil(std::int64_t seconds);

// The local time now as seconds since 1970-01-01 00:00:00, a clock's start from the system.
std::int64_t LocalClockStart();

class TncClock {
 public:
  // The clock shows `start` at simulator time `at`.
  void Set(std::int64_t start, Time at);
  std::int64_t Now(Time now) const;

  // Each changes one half of the reading and keeps the other; false for values out of range.
  bool SetTimeOfDay(int hour, int minute, int second, Time now);
  bool SetDate(int day, int month, int year2, Time now);

  std::string DateText(Time now) const;  // "05.03.04"
  std::string TimeText(Time now) const;  // "12:34:56"

 private:
  std::int64_t base_ = 0;
  Time baseAt_ = 0;
};

}  // namespace tncsim
