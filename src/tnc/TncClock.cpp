/*
 * Keeps a base reading tied to a simulator time, so the clock follows from the time passed in and
 * needs no ticking. Showing or setting a date or time splits the reading into calendar fields; a
 * set then packs them again and ties the result to the current time. Both directions go through
 * day counts from 1970-01-01, with no time zone attached.
 */
#include "tnc/TncClock.h"

#include <cstdio>
#include <ctime>

namespace tncsim {

// Adds the zone's UTC offset, so that zone-free arithmetic shows local wall time: one hour east of
// UTC, the result is 3600 above the UTC count.
std::int64_t LocalClockStart() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years run from March here, which puts the leap day last: 1970-01-01 becomes month index 10 of
  // 1969, giving era 4, yoe 369, doy 306 and a result of 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2 ? 1 : 0));
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds down for a positive b, where plain division rounds towards zero: second -1 becomes day -1
// with 86399 seconds left, 23:59:59.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

std::int64_t CivilToSeconds(const CivilTime& c) {
  return DaysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

CivilTime SecondsToCivil(std::int64_t seconds) {
  CivilTime c;
  std::int64_t days = FloorDiv(seconds, 86400);
  std::int64_t rest = seconds - days * 86400;
  CivilFromDays(days, &c.year, &c.month, &c.day);
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  return c;
}

void TncClock::Set(std::int64_t start, Time at) {
  base_ = start;
  baseAt_ = at;
}

std::int64_t TncClock::Now(Time now) const { return base_ + FloorDiv(now - baseAt_, kSecond); }

bool TncClock::SetTimeOfDay(int hour, int minute, int second, Time now) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  CivilTime c = SecondsToCivil(Now(now));
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  // Ties the reading to now, so a second already begun is dropped.
  Set(CivilToSeconds(c), now);
  return true;
}

bool TncClock::SetDate(int day, int month, int year2, Time now) {
  // The month must be checked before DaysInMonth uses it as an index.
  if (month < 1 || month > 12 || year2 < 0 || year2 > 99) return false;
  // 70 to 99 give 1970 to 1999, 0 to 69 give 2000 to 2069; the full year decides whether 29
  // February exists.
  int year = year2 < 70 ? 2000 + year2 : 1900 + year2;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  CivilTime c = SecondsToCivil(Now(now));
  c.year = year;
  c.month = month;
  c.day = day;
  Set(CivilToSeconds(c), now);
  return true;
}

std::string TncClock::DateText(Time now) const {
  CivilTime c = SecondsToCivil(Now(now));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", c.day, c.month, c.year % 100);
  return buf;
}

std::string TncClock::TimeText(Time now) const {
  CivilTime c = SecondsToCivil(Now(now));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", c.hour, c.minute, c.second);
  return buf;
}

}  // namespace tncsim
