#!/usr/bin/env bash
# Makes the engine's small test media with Debian's ffmpeg (test patterns and sine tones only).
#   tools/make-fixtures.sh            -> interface/test/fixtures/ (committed, a few hundred KB)
#   tools/make-fixtures.sh --large D  -> D/h264-aac-1080p-10s.mp4 and D/h264-aac-720p-10s.mp4
#                                        (for the real-window tests and the benchmark; not committed)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ff=(ffmpeg -hide_banner -loglevel error -y -nostdin)

# Deterministic sources: a moving test pattern and a 440/660 Hz tone.
video() { echo "testsrc2=size=$1:rate=$2:duration=$3"; }
tone() { echo "sine=frequency=$1:sample_rate=$2:duration=$3"; }

if [ "${1:-}" = "--large" ]; then
  out="${2:?usage: make-fixtures.sh --large DIR}"
  mkdir -p "$out"
  for size in 1920x1080:1080p 1280x720:720p; do
    dims="${size%%:*}"; tag="${size##*:}"
    "${ff[@]}" -f lavfi -i "$(video "$dims" 30 10)" -f lavfi -i "$(tone 440 48000 10)" \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 8M -g 60 \
      -c:a aac -b:a 128k -ac 2 -shortest "$out/h264-aac-$tag-10s.mp4"
  done
  exit 0
fi

out="$root/interface/test/fixtures"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

small=160x90
x264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 150k -g 15)

# H.264 + AAC in MP4, 2 s, 320x180 at 25 fps, stereo 48 kHz
"${ff[@]}" -f lavfi -i "$(video 320x180 25 2)" -f lavfi -i "$(tone 440 48000 2)" \
  "${x264[@]}" -c:a aac -b:a 64k -ac 2 -shortest "$out/h264-aac.mp4"
# VP9 + Opus in WebM, 1 s
"${ff[@]}" -f lavfi -i "$(video $small 25 1)" -f lavfi -i "$(tone 440 48000 1)" \
  -c:v libvpx-vp9 -b:v 150k -deadline realtime -cpu-used 8 -c:a libopus -b:a 48k -ac 2 "$out/vp9-opus.webm"
# H.264 + AAC in QuickTime
"${ff[@]}" -f lavfi -i "$(video $small 24 1)" -f lavfi -i "$(tone 440 44100 1)" \
  "${x264[@]}" -c:a aac -b:a 64k -ac 2 -shortest -f mov "$out/h264-aac.mov"
# H.264 + Opus in Matroska
"${ff[@]}" -f lavfi -i "$(video $small 25 1)" -f lavfi -i "$(tone 440 48000 1)" \
  "${x264[@]}" -c:a libopus -b:a 48k -ac 2 "$out/h264-opus.mkv"
# H.264 + AAC in an MPEG transport stream (".m2t": a ".ts" name would be read as TypeScript by the tools)
"${ff[@]}" -f lavfi -i "$(video $small 25 1)" -f lavfi -i "$(tone 440 48000 1)" \
  "${x264[@]}" -c:a aac -b:a 64k -ac 2 -shortest -f mpegts "$out/h264-aac.m2t"
# Video without audio
"${ff[@]}" -f lavfi -i "$(video $small 25 1)" "${x264[@]}" "$out/video-only.mp4"
# Display rotated 90° (stored 160x90, shown 90x160)
"${ff[@]}" -i "$out/video-only.mp4" -c copy -metadata:s:v:0 rotate=90 "$out/rotated-90.mp4"
# Two audio tracks
"${ff[@]}" -f lavfi -i "$(video $small 25 1)" -f lavfi -i "$(tone 440 48000 1)" -f lavfi -i "$(tone 660 48000 1)" \
  -map 0:v -map 1:a -map 2:a "${x264[@]}" -c:a aac -b:a 48k -ac 1 -shortest "$out/two-audio.mp4"
# A spatial-audio recording as phones write it: video, then two sound tracks in one alternate
# group (ffmpeg's QuickTime muxer puts them in group 1 and enables the first), the first one in a
# codec the engine cannot decode and the second stereo AAC. The first track's sample entry is
# renamed from "ac-3" to "apac", the spatial codec's code (the first mention in the file is the
# sample entry; the one after it, inside the QuickTime sound description, is left).
"${ff[@]}" -f lavfi -i "$(video $small 25 1)" -f lavfi -i "$(tone 440 48000 1)" -f lavfi -i "$(tone 660 48000 1)" \
  -map 0:v -map 1:a -map 2:a "${x264[@]}" -c:a:0 ac3 -b:a:0 96k -c:a:1 aac -b:a:1 64k -ac 2 -shortest -f mov "$tmp/spatial.mov"
perl -0777 -pe 's/ac-3/apac/' "$tmp/spatial.mov" > "$out/spatial-recording.mov"
# H.264 video with an AC-3 track (not decodable by the web engines)
"${ff[@]}" -f lavfi -i "$(video $small 25 1)" -f lavfi -i "$(tone 440 48000 1)" \
  "${x264[@]}" -c:a ac3 -b:a 96k -ac 2 -shortest "$out/h264-ac3.mp4"

# Audio only
"${ff[@]}" -f lavfi -i "$(tone 440 44100 1)" -ac 1 -c:a pcm_s16le "$out/mono-44100.wav"
"${ff[@]}" -f lavfi -i "$(tone 440 48000 1)" -ac 2 -c:a pcm_s16le "$out/stereo-48000.wav"
"${ff[@]}" -f lavfi -i "$(tone 440 48000 1)" -ac 2 -c:a libopus -b:a 48k "$out/opus.ogg"
"${ff[@]}" -f lavfi -i "$(tone 440 44100 1)" -ac 2 -c:a flac "$out/audio.flac"
"${ff[@]}" -f lavfi -i "$(tone 440 44100 1)" -ac 2 -c:a libmp3lame -b:a 64k "$out/audio.mp3"
"${ff[@]}" -f lavfi -i "$(tone 440 44100 1)" -ac 2 -c:a aac -b:a 64k -f adts "$out/audio.aac"

du -ch "$out"/* | tail -1
