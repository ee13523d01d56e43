#pragma once
// Texts of start-up that reach the terminal, and the exit statuses that go with them.
#include <string>

namespace vantrel::startup_text {

inline constexpr const char* kThreadCreate = "unable to create thread with 8MiB stack";
inline std::string context_panicked(const std::string& why) {
  return "thread 'vantrel-context' panicked: the generated application context failed during creation: " + why;
}
inline std::string could_not_launch(const std::string& why) { return "could not launch Vantrel: " + why; }
inline std::string setup_failed(const std::string& why) { return "Failed to setup app: " + why; }

inline constexpr int kStopStatus = 1;            // a start-up step stopped the program
inline constexpr int kContextPanicStatus = 101;  // the context build failed inside its thread

}  // namespace vantrel::startup_text
