#pragma once
// The privacy filter every event passes just before it is handed to the transport.
#include <optional>

#include "crash_reporting/event.h"

namespace vantrel::crash_reporting {

// Removes the user, host names, the request, free texts, variables and source lines, tags,
// extra data, breadcrumbs and threads, and shortens paths to their last component. Always
// answers the event.
std::optional<Event> scrub_event(Event event);

// The before-breadcrumb filter: no breadcrumb is ever recorded.
std::optional<Event> drop_breadcrumb(Event breadcrumb);

// The text after the last "/" or "\".
std::string last_path_component(const std::string& path);

}  // namespace vantrel::crash_reporting
