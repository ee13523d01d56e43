// The speed settings the web process gives the vp9enc inside WebKit's encoder bin.
#pragma once

#include <gst/gst.h>

namespace vantrel::web_extension {

// At most this many encoder threads, as ffmpeg's libvpx-vp9 takes one per core up to 16.
inline constexpr unsigned kVp9MaxThreads = 16;

// Runs `vp9enc` at libvpx's realtime deadline, speed 8, without frame lag, one thread per core,
// without row multithreading; tile columns stay at vp9enc's default (as many as the width
// allows: four at 1280 px).
//
// WebKitGTK 2.50's "quality" latency mode sets libvpx's best-quality deadline, speed 4, 4
// threads and 25 frames of lag: several times slower than real time. The realtime deadline at
// speed 8 is what the ffmpeg peer runs (`-deadline realtime -cpu-used 8`, 15 threads on 15
// cores, no row multithreading). No lag: WebKit stamps each encoded frame with the time of the
// frame it pushed last, so every frame must come out before the next goes in.
//
// Row multithreading costs time at this speed: libvpx 1.12, 300 raw 720p frames at 2.5 Mb/s
// CBR on 15 threads took 0.96–1.05 s with `row-mt` and 0.76–0.89 s without (six runs each,
// interleaved); 10 s 1080p30 → 720p conversions in the window, alternating, took a median of
// 1.39–1.43 s with it and 1.21–1.26 s without on a busy machine, at the same bitrate (2.48 Mb/s
// of video for 2.5 asked) and PSNR (40.0 dB against the source).
void set_vp9_speed(GstElement* vp9enc);

}  // namespace vantrel::web_extension
