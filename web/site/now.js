// The answers of the Now key: the clock time, the zone and the date of an instant, as a person
// would type them for that instant. The program reads the zone as whole hours, so a zone with
// minutes (+5:30, -3:30, +5:45) gives way to the nearest whole-hour one (the one nearer zero
// when halfway), with that zone's clock time: the universal time is the same. The date is that
// of universal time, as the manual says to type it when the zone carries the clock past
// midnight; and since the program takes a universal time of 0 as 24 hours of the day before,
// an instant at exactly 0:00 universal time gives the date of the day before.

const MINUTES_PER_HOUR = 60;
const MS_PER_MINUTE = 60000;
const MINUTES_PER_DAY = 24 * MINUTES_PER_HOUR;

// The whole-hour zone nearest a zone in minutes east of Greenwich.
export function wholeHourZone(zoneMinutes) {
  const hours = Math.trunc(zoneMinutes / MINUTES_PER_HOUR);
  const rest = zoneMinutes - hours * MINUTES_PER_HOUR;
  return Math.abs(rest) > MINUTES_PER_HOUR / 2 ? hours + Math.sign(rest) : hours;
}

// The minutes with the seconds as their fraction, at most two decimals, none when whole.
function minutesText(minutes, seconds) {
  return seconds === 0 ? String(minutes) : String(Math.round((minutes + seconds / 60) * 100) / 100);
}

// The five answers (clock time, zone, year, month, day) for the instant timeMs (milliseconds
// since 1970 UT) in a zone of zoneMinutes east of Greenwich.
export function nowAnswers(timeMs, zoneMinutes) {
  const zone = wholeHourZone(zoneMinutes);
  const wholeSeconds = Math.floor(timeMs / 1000);
  const seconds = ((wholeSeconds % 60) + 60) % 60;
  const utMinutes = Math.floor(wholeSeconds / 60);
  const utOfDay = ((utMinutes % MINUTES_PER_DAY) + MINUTES_PER_DAY) % MINUTES_PER_DAY;
  const clock =
    (((utOfDay + zone * MINUTES_PER_HOUR) % MINUTES_PER_DAY) + MINUTES_PER_DAY) % MINUTES_PER_DAY;
  const dayBefore = utOfDay === 0 && seconds === 0 ? MINUTES_PER_DAY * MS_PER_MINUTE : 0;
  const date = new Date(utMinutes * MS_PER_MINUTE - dayBefore);
  return [
    `${Math.floor(clock / MINUTES_PER_HOUR)} ${minutesText(clock % MINUTES_PER_HOUR, seconds)}`,
    String(zone),
    String(date.getUTCFullYear()),
    String(date.getUTCMonth() + 1),
    String(date.getUTCDate()),
  ];
}
