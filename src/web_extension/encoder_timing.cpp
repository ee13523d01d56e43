/*
 * Pairs the page's reports with WebKit's encoder elements through one process-wide table. The page
 * function fills the table; the tracer hooks and a pad probe read it. A new encoder bin takes the
 * next waiting key and carries it as qdata. When the encoder inside changes state, the hook reads
 * that key from the parent bin, adjusts rate control and input caps, and probes the sink pad,
 * where buffers then use up the queued timings in order. So configure has to be reported before
 * the bin is created, and a frame before its buffer reaches the encoder.
 */
#include "web_extension/encoder_timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gst/gst.h>
#include <jsc/jsc.h>

#include "web_extension/encoder_input.h"
#include "web_extension/vp9_speed.h"
#include "web_extension/x264_rate_control.h"

namespace vantrel::web_extension {

namespace {

// Built on first use, which C++ makes thread-safe, and shared by the page callback, the tracer
// hooks and the probe.
EncoderTimingTable& table() {
  static EncoderTimingTable instance;
  return instance;
}

constexpr const char* kEncoderBinType = "WebKitVideoEncoder";

bool is_encoder_bin(GstElement* element) { return std::strcmp(G_OBJECT_TYPE_NAME(element), kEncoderBinType) == 0; }

// ---- the encoder's input ---------------------------------------------------------------------

GstPadProbeReturn on_encoder_input(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto key = static_cast<std::uint32_t>(GPOINTER_TO_UINT(data));
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    // Timings match buffers by position alone: each buffer removes the oldest entry of its key. A
    // buffer without a report passes unchanged.
    auto timing = table().take(key);
    if (!timing) return GST_PAD_PROBE_OK;
    // gst_buffer_make_writable takes over the old reference and may return a copy, so the result
    // has to go back into `info` below; otherwise the pad would push a pointer it no longer owns.
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    // GstClockTime is unsigned nanoseconds: a negative timestamp becomes 0 instead of wrapping to
    // a huge value, and 33333 µs becomes 33333000 ns.
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(std::max<std::int64_t>(0, timing->timestamp_us)) * GST_USECOND;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(buffer) =
        timing->duration_us > 0 ? static_cast<GstClockTime>(timing->duration_us) * GST_USECOND : GST_CLOCK_TIME_NONE;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
  }
  GstEvent* event = gst_pad_probe_info_get_event(info);
  if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
  // The caps event comes ahead of the buffers it describes, so the rate is estimated from frames
  // still queued, without removing them. With no usable duration the caps go on as they are.
  auto rate = frame_rate_for(table().typical_duration(key));
  if (!rate) return GST_PAD_PROBE_OK;
  GstCaps* caps = nullptr;
  gst_event_parse_caps(event, &caps);
  GstCaps* fixed = gst_caps_copy(caps);
  for (guint i = 0; i < gst_caps_get_size(fixed); ++i) {
    gst_structure_set(gst_caps_get_structure(fixed, i), "framerate", GST_TYPE_FRACTION, rate->first, rate->second,
                      nullptr);
  }
  // The parsed caps belong to the event and are not released here. The new event holds its own
  // reference to `fixed`, and the replaced event's reference is dropped by hand.
  GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(fixed);
  gst_caps_unref(fixed);
  gst_event_unref(event);
  return GST_PAD_PROBE_OK;
}

GQuark key_quark() {
  static GQuark quark = g_quark_from_static_string("vantrel-encoder-timing-key");
  return quark;
}

// A new encoder bin takes the key of the page's oldest configure that has no bin yet.
void on_element_new(GObject*, GstClockTime, GstElement* element) {
  if (!is_encoder_bin(element)) return;
  // With no key waiting, the bin gets no qdata, and on_change_state_pre later leaves its encoder
  // alone.
  auto key = table().attach_next();
  if (!key) return;
  // Stored as key + 1 so that 0 means "none".
  g_object_set_qdata(G_OBJECT(element), key_quark(), GUINT_TO_POINTER(static_cast<guint>(*key) + 1u));
}

// ---- the encoder's rate control ------------------------------------------------------------

// The key of the encoder bin that holds `element`, when it has one (0 when not).
guint bin_key(GstElement* element, bool* inside) {
  *inside = false;
  // Looks at the direct parent alone. The reference this returns is released below, after the
  // qdata has been read.
  GstObject* parent = gst_object_get_parent(GST_OBJECT(element));
  if (!parent) return 0;
  guint key = 0;
  if (GST_IS_ELEMENT(parent) && is_encoder_bin(GST_ELEMENT(parent))) {
    *inside = true;
    key = GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(parent), key_quark()));
  }
  gst_object_unref(parent);
  return key;
}

// The capsfilter in front of the encoder gets the caps of encoder_input_caps.
void shape_encoder_input(GstElement* encoder, std::pair<int, int> size) {
  // The table gives 0 × 0 for an unknown size; the filter then keeps its caps.
  if (size.first <= 0 || size.second <= 0) return;
  GstPad* sink = gst_element_get_static_pad(encoder, "sink");
  if (!sink) return;
  // Goes upstream from the encoder's sink pad to the element feeding it. If the pad is not linked
  // yet, nothing changes at this transition.
  GstPad* peer = gst_pad_get_peer(sink);
  gst_object_unref(sink);
  if (!peer) return;
  GstElement* filter = gst_pad_get_parent_element(peer);
  gst_object_unref(peer);
  if (!filter) return;
  GstElementFactory* factory = gst_element_get_factory(filter);
  if (factory && std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "capsfilter") == 0) {
    GstCaps* current = nullptr;
    // g_object_get hands over a reference of its own and g_object_set takes another, so both
    // `current` and `shaped` are released here.
    g_object_get(filter, "caps", &current, nullptr);
    GstCaps* shaped = encoder_input_caps(current, size.first, size.second);
    if (current) gst_caps_unref(current);
    g_object_set(filter, "caps", shaped, nullptr);
    gst_caps_unref(shaped);
  }
  gst_object_unref(filter);
}

GQuark probed_quark() {
  static GQuark quark = g_quark_from_static_string("vantrel-encoder-timing-probed");
  return quark;
}

// The tracer calls this for elements all over the process, so the cheap checks on transition and
// factory name come first. The settings are applied before both transitions, which replaces values
// written between them; the probe is added once.
void on_change_state_pre(GObject*, GstClockTime, GstElement* element, GstStateChange transition) {
  if (transition != GST_STATE_CHANGE_NULL_TO_READY && transition != GST_STATE_CHANGE_READY_TO_PAUSED) return;
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return;
  const char* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
  bool x264 = std::strcmp(name, "x264enc") == 0;
  bool vpx = std::strcmp(name, "vp8enc") == 0 || std::strcmp(name, "vp9enc") == 0;
  if (!x264 && !vpx) return;
  bool inside = false;
  guint stored = bin_key(element, &inside);
  if (!inside || stored == 0) return;  // not one of the page's encoders, or no timing for it
  // With real timing the bitrate modes follow the request; the speed presets stay as they are.
  if (x264) set_x264_rate_control(element);
  if (vpx) gst_util_set_object_arg(G_OBJECT(element), "end-usage", "cbr");
  if (std::strcmp(name, "vp9enc") == 0) set_vp9_speed(element);
  // Undoes the offset of on_element_new: stored 1 is key 0.
  shape_encoder_input(element, table().size(stored - 1u));
  // A second probe on the same pad would take two timings per buffer, so buffers would get the
  // wrong timestamps and the queue would run dry early.
  if (g_object_get_qdata(G_OBJECT(element), probed_quark())) return;
  g_object_set_qdata(G_OBJECT(element), probed_quark(), GUINT_TO_POINTER(1));
  GstPad* sink = gst_element_get_static_pad(element, "sink");
  if (!sink) return;
  gst_pad_add_probe(sink, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                    on_encoder_input, GUINT_TO_POINTER(stored - 1u), nullptr);
  gst_object_unref(sink);
}

// ---- the page's reports --------------------------------------------------------------------

constexpr const char* kPageFunction = "__vantrelVideoTiming";

// op 0: configure(key, width, height); op 1: frame(key, timestamp µs, duration µs); op 2: release(key).
void on_page_report(double op, double key, double timestamp_us, double duration_us, gpointer) {
  // Converting a NaN or out-of-range double to an unsigned integer is undefined, so the key is
  // checked before the cast.
  if (!std::isfinite(key) || key < 0 || key > 4294967295.0) return;
  auto id = static_cast<std::uint32_t>(key);
  // For op 0 the last two numbers carry the frame size: (0, 3, 1280, 720) configures encoder 3 for
  // 1280 × 720.
  if (op == 0)
    table().configure(id, static_cast<int>(timestamp_us), static_cast<int>(duration_us));
  else if (op == 1 && std::isfinite(timestamp_us) && std::isfinite(duration_us))
    table().frame(id, static_cast<std::int64_t>(std::llround(timestamp_us)),
                  static_cast<std::int64_t>(std::llround(duration_us)));
  else if (op == 2)
    table().release(id);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  // Subframes do not get the function.
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function =
      jsc_value_new_function(context, kPageFunction, G_CALLBACK(on_page_report), nullptr, nullptr, G_TYPE_NONE, 4,
                             G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_DOUBLE);
  jsc_context_set_value(context, kPageFunction, function);
  // The context keeps the function alive once it is set as a global, so the local references can
  // go.
  g_object_unref(function);
  g_object_unref(context);
}

// The parent instance has to be the first member, because GObject casts between the two types by
// address.
struct TimingTracer {
  GstTracer parent;
};
struct TimingTracerClass {
  GstTracerClass parent_class;
};
G_DEFINE_TYPE(TimingTracer, timing_tracer, GST_TYPE_TRACER)
void timing_tracer_class_init(TimingTracerClass*) {}
// Hooks are registered per instance, so creating the object is what starts the tracing.
void timing_tracer_init(TimingTracer* self) {
  auto* tracer = GST_TRACER(self);
  gst_tracing_register_hook(tracer, "element-new", G_CALLBACK(on_element_new));
  gst_tracing_register_hook(tracer, "element-change-state-pre", G_CALLBACK(on_change_state_pre));
}

}  // namespace

// Later calls do nothing. A second tracer would call attach_next twice for one bin and use up the
// key meant for the next.
void install_encoder_tracer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The tracer lives as long as the process.
  g_object_new(timing_tracer_get_type(), nullptr);
}

void install_page_reports(WebKitWebExtension*) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The signal comes each time a window object is reset, before the page's scripts run, so the
  // function is put back after each navigation.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

}  // namespace vantrel::web_extension
