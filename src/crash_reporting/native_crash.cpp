/*
 * Reads a crashed process's minidump, rebuilds the crashing thread's stack and puts the result
 * into an event as its exception. native_crash starts the work: it reads the dump at once through
 * read_crash_trace and crash_trace, then registers a processor that holds the finished trace.
 * apply_crash_trace runs later, when that processor is given the event. The trace owns its strings
 * and JSON, so the dump file is not needed after native_crash returns.
 */
#include "crash_reporting/native_crash.h"

#include <algorithm>
#include <cstdio>

#include "crash_reporting/minidump/crash_reason.h"
#include "crash_reporting/minidump/module_ids.h"
#include "crash_reporting/minidump/stack_walker.h"
#include "crash_reporting/scrub.h"

namespace vantrel::crash_reporting {

namespace {

using json = Event;

// The longest text is "0x" and 16 digits, which with the terminator takes 19 of the 24 bytes.
std::string hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
  return text;
}

json debug_image(const minidump::ModuleView& m) {
  auto name = last_path_component(m.name);
  return json{{"type", "symbolic"},
              {"code_file", name},
              {"code_id", minidump::code_id_from_build_id(m.build_id)},
              {"debug_file", name},
              {"debug_id", minidump::debug_id_from_build_id(m.build_id)},
              {"image_addr", hex(m.base)},
              {"image_size", m.size},
              {"image_vmaddr", hex(0)}};
}

}  // namespace

std::optional<CrashTrace> crash_trace(minidump::Bytes bytes) {
  auto dump = minidump::Minidump::parse(bytes);
  if (!dump || !dump->requesting_thread_id) return std::nullopt;
  auto thread = std::find_if(dump->threads.begin(), dump->threads.end(),
                             [&](const minidump::ThreadView& t) { return t.id == *dump->requesting_thread_id; });
  if (thread == dump->threads.end()) return std::nullopt;

  // The crashing thread's registers at the fault come with the exception when there is one.
  auto context =
      dump->exception && dump->exception->thread_id == thread->id ? dump->exception->context : thread->context;
  auto registers = minidump::read_registers(context);
  if (!registers) return std::nullopt;

  std::vector<minidump::AddressRange> modules;
  // A module whose end would pass the top of the address space is left out. A base of
  // 0xfffffffffffff000 with size 0x2000 would wrap to an end of 0x1000, and the range would be
  // nonsense.
  for (const auto& m : dump->modules)
    if (m.size && m.base <= UINT64_MAX - m.size) modules.push_back({m.base, m.base + m.size});
  // Return addresses are searched in the modules' code when the memory map says where it is.
  std::vector<minidump::AddressRange> code;
  // Executable mappings that start outside every module are dropped, since frames there are not
  // kept below either. If none remain, the walk searches the whole modules instead.
  for (const auto& x : dump->executable_files)
    if (std::any_of(modules.begin(), modules.end(), [&](const auto& m) { return m.contains(x.start); }))
      code.push_back(x);
  auto addresses =
      minidump::walk_stack(*registers, {thread->stack_start, thread->stack}, code.empty() ? modules : code);

  CrashTrace trace;
  trace.type = dump->exception ? minidump::crash_reason(dump->exception->code, dump->exception->flags) : kNativeCrash;
  json frames = json::array();
  // The walk gives the innermost frame first and the report wants the outermost first, hence the
  // reverse iteration.
  for (auto it = addresses.rbegin(); it != addresses.rend(); ++it) {
    bool known = std::any_of(modules.begin(), modules.end(), [&](const auto& m) { return m.contains(*it); });
    if (known) frames.push_back(json{{"instruction_addr", hex(*it)}});
  }
  if (!frames.empty()) trace.stacktrace = json{{"frames", std::move(frames)}};
  // Both image ids are made from the build id, so a module without one gets no image, though its
  // frames are still kept.
  for (const auto& m : dump->modules)
    if (!m.build_id.empty()) trace.debug_images.push_back(debug_image(m));
  return trace;
}

std::optional<CrashTrace> read_crash_trace(const std::string& dump_path) {
  auto file = minidump::MappedFile::open(dump_path);
  if (!file) return std::nullopt;
  return crash_trace(file->bytes());
}

// The attachments go first, so the dump is not sent even when reading it fails. An empty trace is
// still handed to the processor, which then reports a bare native crash.
void native_crash(CaptureScope& scope, const std::string& minidump_path) {
  scope.attachments.clear();
  auto trace = read_crash_trace(minidump_path);
  scope.event_processors.push_back([trace](Event event) { return apply_crash_trace(std::move(event), trace); });
}

// Replaces the exceptions already in the event. Other keys of "debug_meta" stay, and without a
// trace its images are not touched.
json apply_crash_trace(json event, const std::optional<CrashTrace>& trace) {
  json exception{{"type", kNativeCrash}};
  if (trace) {
    exception["type"] = trace->type;
    if (trace->stacktrace) exception["stacktrace"] = *trace->stacktrace;
    event["debug_meta"]["images"] = trace->debug_images;
  }
  event["exception"] = json{{"values", json::array({std::move(exception)})}};
  return event;
}

}  // namespace vantrel::crash_reporting
