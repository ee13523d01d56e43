// The rate control settings the web process gives the x264enc inside WebKit's encoder bin.
#pragma once

#include <gst/gst.h>

namespace vantrel::web_extension {

// The VBV buffer, in milliseconds of the bitrate, that a key frame of a detailed picture fits in
// at a low bitrate.
inline constexpr unsigned kX264VbvBufferMs = 2000;

// Puts `x264enc` in bitrate mode with room for its key frames.
//
// WebKitGTK 2.50 sets x264enc up for real-time streaming: a key frame every 15 frames
// (`key-int-max`) and a VBV buffer of 120 ms (`vbv-buf-capacity`). Once the encoder follows the
// requested bitrate at the real frame rate, that buffer holds 1.5 KB at 100 kb/s while a 1080p
// key frame needs several times that, so x264 writes every key frame at its largest quantizer
// (flat grey) and, with one every 0.6 s, still overshoots the bitrate by half. Measured with
// GStreamer 1.22, x264 164, a 1080p25 drawn street at 100 kb/s: 147 kb/s, 17.7 dB PSNR; with a
// 2 s buffer and x264's own key frame interval 98 kb/s, 31.8 dB (ffmpeg's libx264, same preset
// and bitrate: 30.8 dB). The page still asks for a key frame wherever it wants one.
void set_x264_rate_control(GstElement* x264enc);

}  // namespace vantrel::web_extension
