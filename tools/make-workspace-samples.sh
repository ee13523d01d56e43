#!/bin/sh
# Sample media for the workspace's end-to-end test, made with Debian's ffmpeg and ImageMagick:
#   "Harbour walk.mp4"  2 s of ffmpeg's testsrc2 pattern, 640x360 at 30 fps, H.264, with a
#                       440 Hz stereo sine at 48 kHz in AAC
#   "Poster.png"        a 480x320 green-to-gold gradient with a caption in DejaVu Sans
# Usage: tools/make-workspace-samples.sh <output folder>
set -eu
out="${1:?output folder}"
mkdir -p "$out"
ffmpeg -v error -y \
  -f lavfi -i "testsrc2=size=640x360:rate=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" \
  -t 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p \
  -c:a aac -ac 2 -b:a 128k -movflags +faststart \
  "$out/Harbour walk.mp4"
convert -size 480x320 -depth 8 gradient:'#2f7d5b-#e7c66a' \
  -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -fill white -pointsize 44 -annotate +40+90 'Poster' \
  "$out/Poster.png"
