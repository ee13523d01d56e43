// The rate control settings the web process gives the x264enc inside WebKit's encoder bin.
#pragma once

#include <gst/gst.h>

namespace vantrel::web_extension {

// The VBV buffer, in milliseconds of the bitrate, that a key frame of a detailed picture fits in
// at a low bitrate. x264 starts with the buffer nearly full, so a larger one lets a short clip
// run over its bitrate: three 800 kb/s clips of a few seconds came out at 959 kb/s with 2 s and
// at 867–882 kb/s with 1 s, while the street below keeps its picture with either.
inline constexpr unsigned kX264VbvBufferMs = 1000;

// Puts `x264enc` in bitrate mode with room for its key frames.
//
// WebKitGTK 2.50 sets x264enc up for real-time streaming: a key frame every 15 frames
// (`key-int-max`) and a VBV buffer of 120 ms (`vbv-buf-capacity`). Once the encoder follows the
// requested bitrate at the real frame rate, that buffer holds 1.5 KB at 100 kb/s while a 1080p
// key frame needs several times that, so x264 writes every key frame at its largest quantizer
// (flat grey) and, with one every 0.6 s, still overshoots the bitrate by half. Measured with
// GStreamer 1.22, x264 164, a 1080p25 drawn street at 100 kb/s: 147 kb/s, 17.7 dB PSNR; with
// x264's own key frame interval 95 kb/s, 26.5 dB with a 0.6 s buffer and 98 kb/s, 31.8 dB with
// 2 s (ffmpeg's libx264, same preset and bitrate: 30.8 dB). The page still asks for a key frame wherever it wants one.
void set_x264_rate_control(GstElement* x264enc);

}  // namespace vantrel::web_extension
