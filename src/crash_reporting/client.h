#pragma once
// The error-report client: options, the process's current client, and capturing an event.
//
// Capturing fills in what the client adds to every event (id, time, platform, release,
// environment, SDK, the scope's data, operating-system contexts, the loaded images), runs the
// integrations, the before-send filter (the scrub), wraps the event in an envelope with its
// attachments and hands that to the transport, which sends from its own thread.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "crash_reporting/event.h"

namespace vantrel::crash_reporting {

// How the client names itself in events and in the service's authentication header.
inline constexpr const char* kSdkName = "vantrel.native";
inline constexpr const char* kSdkVersion = "3.0.1";

class Client;
struct Envelope;
class Transport;
class TransportFactory;

// A file sent beside an event (a minidump). The event-only transport never lets it leave.
struct Attachment {
  std::string filename;
  std::string content_type = "application/octet-stream";
  std::string attachment_type = "event.attachment";  // "event.minidump" for a minidump
  std::string bytes;
};

using EventFilter = std::function<std::optional<Event>(Event)>;

// A part of the client that is set up with it and may add to each event.
class Integration {
 public:
  virtual ~Integration() = default;
  virtual std::string name() const = 0;
  // Called once after the client became the process's current client.
  virtual void start(Client&) {}
  // Called for every event before the before-send filter; nothing drops the event.
  virtual std::optional<Event> process_event(Event event) { return event; }
};

struct ClientOptions {
  std::string dsn;
  std::string release;
  std::string environment;
  std::size_t max_breadcrumbs = 100;
  EventFilter before_send;
  EventFilter before_breadcrumb;
  std::shared_ptr<TransportFactory> transport;
  std::vector<std::shared_ptr<Integration>> integrations;
  // Sent as the client's name; "vantrel.native/3.0.1" when empty. Proxies come from the usual
  // environment variables, which libcurl reads itself.
  std::string user_agent;
  std::string ca_certs;  // a CA bundle file to trust instead of the system store (tests)
};

// What the page and the shell put on the shared scope; merged into every event that lacks it.
struct Scope {
  Event user = Event::object();
  Event tags = Event::object();
  Event extra = Event::object();
  Event contexts = Event::object();
  std::vector<Event> breadcrumbs;
};

class Client {
 public:
  explicit Client(ClientOptions options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ClientOptions& options() const { return options_; }

  // Captures one event and answers its id, or an empty text when the event was not sent.
  std::string capture_event(Event event, std::vector<Attachment> attachments = {});
  // Hands an envelope that holds no event of the client's own making to the transport as it is.
  void send_envelope(Envelope envelope);
  // Records a breadcrumb on the scope (through the before-breadcrumb filter and the limit).
  void add_breadcrumb(Event breadcrumb);
  // Changes the shared scope under its lock.
  void configure_scope(const std::function<void(Scope&)>& change);

  // Whether everything queued was sent within the time-out.
  bool flush(std::chrono::milliseconds timeout);
  // Flushes and stops the transport; later captures send nothing.
  bool close(std::chrono::milliseconds timeout);

 private:
  Event prepare(Event event);

  ClientOptions options_;
  std::shared_ptr<Transport> transport_;
  std::mutex scope_lock_;
  Scope scope_;
  std::mutex transport_lock_;
  bool closed_ = false;
};

// The process's current client, or nothing while reporting is off.
std::shared_ptr<Client> current_client();
void bind_client(std::shared_ptr<Client> client);

// Captures through the current client; does nothing (answers "") while there is none.
std::string capture_event(Event event, std::vector<Attachment> attachments = {});

// The images loaded in this process, as debug-meta images of type "symbolic": code_file,
// code_id (the GNU build-id in hex), debug_id (its first 16 bytes as a little-endian GUID),
// arch, image_addr, image_size and image_vmaddr.
std::vector<Event> debug_images();

// Keeps the client alive; dropping it flushes and closes the client.
class ClientGuard {
 public:
  explicit ClientGuard(std::shared_ptr<Client> client) : client_(std::move(client)) {}
  ~ClientGuard();
  ClientGuard(const ClientGuard&) = delete;
  ClientGuard& operator=(const ClientGuard&) = delete;

 private:
  std::shared_ptr<Client> client_;
};

}  // namespace vantrel::crash_reporting
