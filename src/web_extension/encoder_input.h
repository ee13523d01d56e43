// The caps of the capsfilter in front of a page's video encoder, inside WebKit's encoder bin
// (videoconvert ! videoscale ! capsfilter ! encoder).
#pragma once

#include <gst/gst.h>

namespace vantrel::web_extension {

// `current` (plain video/x-raw when it is absent or ANY) with the configured `width` × `height`
// and square pixels, and without a chroma siting of its own. New caps, owned by the caller.
//
// The size: frames of another size than the configured one would otherwise be encoded as they
// come. The siting: WebKitGTK 2.50 asks for `chroma-site=jpeg` there, while the decoders' frames
// come as `mpeg2` (H.264, VP9). With the sites differing, videoconvert leaves its pass-through
// and runs GStreamer's general converter on every frame, on the thread that then runs the
// encoder, and the same pixels come out: GStreamer 1.22 moves no chroma samples between sitings
// of 4:2:0, nor when it makes 4:2:0 from RGBA. Measured, 10 s 1080p30 → 720p in the window: the
// encoder thread spent 310–350 ms per conversion before the encoder, 190–220 ms without the
// siting, and the VP9 output decoded to identical frames.
GstCaps* encoder_input_caps(const GstCaps* current, int width, int height);

}  // namespace vantrel::web_extension
