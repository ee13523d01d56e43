// Makes the web engine's MP3 decoding use a decoder that reads MPEG-1 Layer III.
//
// WebKitGTK 2.50 picks the decoder for a WebCodecs "mp3" AudioDecoder as the first GStreamer
// factory whose input caps intersect "audio/mpeg, mpegversion=1, layer=[1,3]". Among factories of
// equal rank that is FFmpeg's Layer I decoder (avdec_mp1float), which refuses Layer III caps, so
// every MP3 packet fails with "EncodingError: Decode error" (decodeAudioData, which goes through
// decodebin, is not affected). Taking the single-layer decoders out of automatic selection leaves
// the decoders that read all three layers (mpg123audiodec, avdec_mp3float); Layer I and II still
// decode through them.
//
// decodebin (and so decodeAudioData) then still took FFmpeg's fixed-point avdec_mp3, which ties
// with mpg123audiodec on rank and comes first by name: it decodes 60 s of 128 kb/s stereo in
// 0.12 s, mpg123audiodec in 0.05 s (gst-launch, GStreamer 1.22), and it rounds every sample to 16
// bits where mpg123audiodec gives floats; both drop the encoder delay and padding that a LAME tag
// states. mpg123audiodec is ranked just above the FFmpeg Layer III decoders, so that
// decodeAudioData and WebCodecs both decode MP3 with it.
#pragma once

namespace vantrel::web_extension {

// Needs GStreamer initialised; called once, before any page script runs.
void prefer_full_mp3_decoders();

}  // namespace vantrel::web_extension
