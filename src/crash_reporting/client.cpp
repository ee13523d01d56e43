/*
 * Completes, filters and sends error events. capture_event fills gaps through prepare, runs the
 * integrations and before_send, and hands the resulting envelope to the transport. scope_lock_
 * guards the scope, transport_lock_ guards sending and closing, and a global lock guards the
 * current client. The filters run after the client's own locks are released, so a filter may
 * change the scope without a deadlock.
 */
#include "crash_reporting/client.h"

#include <sys/utsname.h>
#include <uuid/uuid.h>

#include "crash_reporting/envelope.h"
#include "crash_reporting/transport.h"

namespace vantrel::crash_reporting {

namespace {

constexpr auto kGuardTimeout = std::chrono::seconds(2);

std::mutex current_lock;
std::shared_ptr<Client> current;

std::string new_event_id() {
  uuid_t id;
  uuid_generate_random(id);
  // Room for 36 characters and the final zero; without the four dashes 32 hex digits remain.
  char text[37];
  uuid_unparse_lower(id, text);
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p != '-') out += *p;
  }
  return out;
}

double now_seconds() {
  using namespace std::chrono;
  // Dividing whole microseconds keeps the fraction: 1500000 becomes 1.5.
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1e6;
}

// The operating system as the service shows it; nothing that names the machine.
Event os_context() {
  Event os;
  os["type"] = "os";
  utsname u{};
  if (uname(&u) == 0) {
    os["name"] = u.sysname;
    os["kernel_version"] = u.release;
  }
  return os;
}

// Fields of `from` that `into` does not have yet.
void merge_missing(Event& into, const char* key, const Event& from) {
  // Returns before into[key] is touched, as indexing would add an empty entry to the event.
  if (!from.is_object() || from.empty()) return;
  auto& target = into[key];
  if (!target.is_object()) target = Event::object();
  for (const auto& [k, v] : from.items()) {
    // The event's own value wins: {a:1} merged with {a:2, b:3} gives {a:1, b:3}. Only this level
    // is compared; nested objects are not merged.
    if (!target.contains(k)) target[k] = v;
  }
}

}  // namespace

Client::Client(ClientOptions options) : options_(std::move(options)) {
  transport_ = options_.transport ? options_.transport->create_transport(options_) : nullptr;
  // Ensures transport_ is never null, so the other methods use it unchecked.
  if (!transport_) transport_ = std::make_shared<NoTransport>();
}

Client::~Client() { close(kGuardTimeout); }

Event Client::prepare(Event event) {
  if (!event.is_object()) event = Event::object();
  if (!event.contains("event_id")) event["event_id"] = new_event_id();
  if (!event.contains("timestamp")) event["timestamp"] = now_seconds();
  if (!event.contains("platform")) event["platform"] = "native";
  if (!event.contains("level")) event["level"] = "error";
  if (!event.contains("release") && !options_.release.empty()) event["release"] = options_.release;
  if (!event.contains("environment") && !options_.environment.empty()) event["environment"] = options_.environment;
  if (!event.contains("sdk")) event["sdk"] = {{"name", kSdkName}, {"version", kSdkVersion}};
  {
    std::lock_guard<std::mutex> guard(scope_lock_);
    merge_missing(event, "user", scope_.user);
    merge_missing(event, "tags", scope_.tags);
    merge_missing(event, "extra", scope_.extra);
    merge_missing(event, "contexts", scope_.contexts);
    if (!scope_.breadcrumbs.empty() && !event.contains("breadcrumbs")) {
      event["breadcrumbs"] = {{"values", scope_.breadcrumbs}};
    }
  }
  // Comes after the scope merge so that an "os" context from the event or the scope takes
  // precedence.
  merge_missing(event, "contexts", Event{{"os", os_context()}});
  auto& images = event["debug_meta"]["images"];
  // An event that brings its own image list keeps it; a missing or empty one gets the images of
  // this process.
  if (!images.is_array() || images.empty()) images = debug_images();
  return event;
}

std::string Client::capture_event(Event event, std::vector<Attachment> attachments) {
  {
    std::lock_guard<std::mutex> guard(transport_lock_);
    // Saves the work for a closed client. The test is repeated before sending because close may
    // run while the filters do.
    if (closed_) return {};
  }
  std::optional<Event> prepared = prepare(std::move(event));
  for (const auto& integration : options_.integrations) {
    if (!prepared) return {};
    prepared = integration->process_event(std::move(*prepared));
  }
  if (prepared && options_.before_send) prepared = options_.before_send(std::move(*prepared));
  if (!prepared) return {};
  // Read after the filters, so the answer is the id actually sent even if one of them changed it.
  std::string id = prepared->value("event_id", "");
  std::lock_guard<std::mutex> guard(transport_lock_);
  if (closed_) return {};
  transport_->send_envelope(envelope_for_event(*prepared, attachments));
  return id;
}

void Client::send_envelope(Envelope envelope) {
  std::lock_guard<std::mutex> guard(transport_lock_);
  if (!closed_) transport_->send_envelope(std::move(envelope));
}

void Client::add_breadcrumb(Event breadcrumb) {
  if (options_.max_breadcrumbs == 0) return;
  std::optional<Event> kept = std::move(breadcrumb);
  if (options_.before_breadcrumb) kept = options_.before_breadcrumb(std::move(*kept));
  if (!kept) return;
  std::lock_guard<std::mutex> guard(scope_lock_);
  scope_.breadcrumbs.push_back(std::move(*kept));
  // Each call adds one entry, so removing the oldest is enough: at a limit of 100, the 101st
  // pushes out the first.
  if (scope_.breadcrumbs.size() > options_.max_breadcrumbs) scope_.breadcrumbs.erase(scope_.breadcrumbs.begin());
}

void Client::configure_scope(const std::function<void(Scope&)>& change) {
  std::lock_guard<std::mutex> guard(scope_lock_);
  // The callback runs with scope_lock_ held and must not call add_breadcrumb, capture_event or
  // configure_scope on this client, which would lock it again.
  change(scope_);
}

// Waits without transport_lock_, so other threads can go on handing over envelopes.
bool Client::flush(std::chrono::milliseconds timeout) { return transport_->flush(timeout); }

bool Client::close(std::chrono::milliseconds timeout) {
  std::lock_guard<std::mutex> guard(transport_lock_);
  if (closed_) return true;
  // Set before the shutdown and kept even if that times out; a later close returns true without
  // trying again. Captures on other threads wait for the lock, then see the flag and send nothing.
  closed_ = true;
  return transport_->shutdown(timeout);
}

std::shared_ptr<Client> current_client() {
  std::lock_guard<std::mutex> guard(current_lock);
  return current;
}

void bind_client(std::shared_ptr<Client> client) {
  std::lock_guard<std::mutex> guard(current_lock);
  current = std::move(client);
}

std::string capture_event(Event event, std::vector<Attachment> attachments) {
  auto client = current_client();
  return client ? client->capture_event(std::move(event), std::move(attachments)) : std::string();
}

ClientGuard::~ClientGuard() {
  // Closes the client even while others still hold it; their later captures return an empty id.
  if (client_) client_->close(kGuardTimeout);
}

}  // namespace vantrel::crash_reporting
