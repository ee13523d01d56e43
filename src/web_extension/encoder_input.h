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
// come as `mpeg2` (H.264, VP9). With the sitings differing, the bin's videoconvert and videoscale
// leave their pass-through and plane scaling for GStreamer's general conversion of every frame,
// on the thread that then runs the encoder, and the same pixels come out: GStreamer 1.22 moves
// no chroma samples between sitings of 4:2:0, nor when it makes 4:2:0 from RGBA. Measured,
// 1080p → 720p: 150 frames took 0.57 s with that siting and 0.36 s without, byte for byte the
// same; in the window the encoder thread of a 10 s 1080p30 → 720p conversion spent 310–350 ms
// before the encoder, 190–220 ms without it, and the VP9 output decoded to identical frames.
GstCaps* encoder_input_caps(const GstCaps* current, int width, int height);

}  // namespace vantrel::web_extension
