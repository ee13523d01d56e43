#pragma once
// An error event of the Sentry event model, as the JSON object it is sent as. Ordered keys keep
// what was written in the order it was written.
#include <nlohmann/json.hpp>

namespace vantrel::crash_reporting {

using Event = nlohmann::ordered_json;

}  // namespace vantrel::crash_reporting
