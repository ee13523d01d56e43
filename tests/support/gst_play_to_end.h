// Runs a test pipeline until its end of stream or its first error, then takes it down.
#pragma once

#include <gst/gst.h>

// True when the pipeline reached its end of stream within `timeout`; the pipeline is set to NULL
// and unreferenced either way.
inline bool play_to_end(GstElement* pipeline, GstClockTime timeout) {
  bool ended = false;
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, timeout, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ended;
}
