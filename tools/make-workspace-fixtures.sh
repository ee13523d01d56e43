#!/usr/bin/env bash
# Makes the small media that the workspace's browser tests add to the queue, with Debian's
# ffmpeg (test pattern, sine tone) and ImageMagick (drawn shapes). Output:
# interface/test/fixtures/workspace/ (committed, a few tens of KB).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/interface/test/fixtures/workspace"
mkdir -p "$out"
ff=(ffmpeg -hide_banner -loglevel error -y -nostdin)

# 1 s of H.264 + AAC in MP4, 320x180 at 25 fps, stereo 48 kHz
"${ff[@]}" -f lavfi -i "testsrc2=size=320x180:rate=25:duration=1" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 150k -g 25 \
  -c:a aac -b:a 64k -ac 2 -shortest "$out/clip.mp4"

# 0.5 s stereo 22.05 kHz PCM WAV
"${ff[@]}" -f lavfi -i "sine=frequency=660:sample_rate=22050:duration=0.5" -ac 2 -c:a pcm_s16le "$out/tone.wav"

# Animated GIF: three 120x80 frames of 0.2 s each (red, green, blue squares moving right)
convert -delay 20 -loop 0 \
  \( -size 120x80 xc:white -fill red -draw "rectangle 10,20 50,60" \) \
  \( -size 120x80 xc:white -fill green -draw "rectangle 40,20 80,60" \) \
  \( -size 120x80 xc:white -fill blue -draw "rectangle 70,20 110,60" \) \
  "$out/anim.gif"

# PNG still, 64x48, a yellow circle on purple
convert -size 64x48 xc:purple -fill yellow -draw "circle 32,24 32,8" "PNG24:$out/still.png"

# A PNG file named as a JPEG
cp "$out/still.png" "$out/png-named.jpg"

du -ch "$out"/* | tail -1
