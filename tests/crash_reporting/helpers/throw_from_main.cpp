// A program that sets up crash reporting like the shell and then lets an exception leave
// `main`. Exits with 3 when reporting is off.
#include <stdexcept>

#include "crash_reporting/crash_reporting.h"

int main() {
  static auto reporting = vantrel::crash_reporting::init();
  if (!reporting) return 3;
  throw std::runtime_error("could not open /home/someone/holiday.mp4");
}
