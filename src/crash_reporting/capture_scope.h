#pragma once
// What the minidump integration's before-capture hook may change for the one event of a
// minidump: the files sent with it, and processors run on the event once the client has
// filled it in.
#include <functional>
#include <vector>

#include "crash_reporting/client.h"

namespace vantrel::crash_reporting {

using EventProcessor = std::function<Event(Event)>;

struct CaptureScope {
  std::vector<Attachment> attachments;
  std::vector<EventProcessor> event_processors;
};

}  // namespace vantrel::crash_reporting
