#!/bin/sh
# The sample media that ship with the interface under "/fixtures/", every file drawn or
# synthesised here with Debian's ffmpeg, ImageMagick, SoX and LAME (nothing is downloaded), and
# "provenance.json" beside them saying how each one was made.
#
#   city-traffic.mp4           5.7 s, 1920x1080 H.264 at 30 fps, 44.1 kHz stereo AAC: a drawn
#                              street with cars driving past, brown-noise traffic hum and a horn
#   city-buses.mp4             10 s, the same street with buses
#   city-traffic-stream.mp4    15.5 s, the same street with a denser stream of cars
#   big-buck-bunny.mp4         60 s, 640x360 H.264 with 22.05 kHz stereo AAC and two RTP hint
#                              tracks: a drawn meadow with a hopping hare and a chord melody
#   flower.mp4                 5 s, 960x540 H.264 with 48 kHz stereo AAC: a turning drawn flower
#   bouncing-ball.gif          82x82, 6 frames
#   rotating-earth.gif         320x240, 36 frames: a striped globe turning on black
#   sample-image-1.jpg         1200x800 JPEG cut from city-traffic.mp4 at 0.5 s
#   sample-image-2.jpg         600x900 JPEG cut from city-traffic.mp4 at 2 s
#   sample-image-3.png         720x720 PNG, city-traffic.mp4 at 3.5 s inside a round mask
#   grapefruit.jpg             332x332 JPEG: a drawn grapefruit slice
#   music.mp3                  3 s of a SoX-synthesised stereo melody, 44.1 kHz, LAME CBR 128k
#   t-rex-roar.mp3             2 s of a SoX-synthesised low growl, 44.1 kHz stereo, LAME VBR
#
# The output is made again only when this script changed since the last run (its hash is kept
# in the stamp file, outside the folder so that it is not shipped), so the embedded files and
# their compressed copies stay the same from build to build.
# Usage: tools/make-sample-media.sh <output folder> <stamp file>
set -eu
export PATH="/usr/bin:/bin:$PATH" LC_ALL=C
out="${1:?output folder}"
script="$(readlink -f "$0")"
stamp="${2:?stamp file}"
hash="$(sha256sum "$script" | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ] && [ -f "$out/provenance.json" ]; then exit 0; fi

rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
ff() { ffmpeg -v error -y -nostdin "$@"; }
# A fixed thread count: x264 then gives the same bytes for the same input on every machine.
# (SoX runs with -R and the hinted clip with bitexact flags for the same reason.)
x264="-c:v libx264 -preset veryfast -tune animation -crf 30 -pix_fmt yuv420p -threads 4 -g 60"

# ---- the street --------------------------------------------------------------------------
convert -size 1920x620 gradient:'#7fb6e6-#dfeef7' \
  \( -size 1920x460 xc:'#4a4d52' \) -append \
  -fill '#2f3236' -draw 'rectangle 0,680 1920,700' \
  -fill '#6d7075' -draw 'rectangle 0,1000 1920,1080' \
  "$work/street.png"
draw=""
x=0
shade=0
while [ "$x" -lt 1920 ]; do
  w=$((140 + (x * 7) % 120))
  h=$((260 + (x * 13) % 300))
  shade=$(((shade + 37) % 60))
  draw="$draw -fill 'rgb($((90 + shade)),$((84 + shade)),$((96 + shade)))' -draw 'rectangle $x,$((680 - h)) $((x + w - 12)),680'"
  draw="$draw -fill '#f5e6a8' -draw 'rectangle $((x + 20)),$((700 - h)) $((x + 40)),$((730 - h))'"
  draw="$draw -draw 'rectangle $((x + w - 60)),$((760 - h)) $((x + w - 40)),$((790 - h))'"
  x=$((x + w))
done
eval "convert \"\$work/street.png\" $draw \"\$work/street.png\""
convert "$work/street.png" -fill '#f2f2f2' \
  -draw 'rectangle 0,836 120,848 rectangle 320,836 440,848 rectangle 640,836 760,848 rectangle 960,836 1080,848 rectangle 1280,836 1400,848 rectangle 1600,836 1720,848' \
  "$work/street.png"

vehicle() { # name length height colour
  convert -size "${2}x${3}" xc:none -fill "$4" -draw "roundrectangle 0,$(($3 / 4)) $(($2 - 1)),$(($3 - 22)) 14,14" \
    -fill '#bfe3f2' -draw "rectangle $(($2 / 6)),$(($3 / 4 + 12)) $(($2 / 2 - 8)),$(($3 / 2))" \
    -draw "rectangle $(($2 / 2 + 8)),$(($3 / 4 + 12)) $(($2 * 5 / 6)),$(($3 / 2))" \
    -fill '#1b1b1b' -draw "circle $(($2 / 5)),$(($3 - 22)) $(($2 / 5 + 20)),$(($3 - 22))" \
    -draw "circle $(($2 * 4 / 5)),$(($3 - 22)) $(($2 * 4 / 5 + 20)),$(($3 - 22))" \
    "$work/$1.png"
}
vehicle car-red 240 120 '#c8382e'
vehicle car-blue 220 110 '#2e5ec8'
vehicle car-yellow 230 115 '#e3b52b'
vehicle bus-green 520 200 '#2f8f5b'
vehicle bus-orange 560 210 '#d9752b'

# street_clip FILE SECONDS "vehicle:speed:offset:top ..." HORN_AT
street_clip() {
  # Each picture is decoded once and repeated by the loop filter.
  still="loop=loop=-1:size=1,setpts=N/30/TB"
  inputs="-i $work/street.png"
  graph="[0:v]$still,format=yuv420p[s0]"
  n=0
  for spec in $3; do
    n=$((n + 1))
    name=${spec%%:*}; rest=${spec#*:}
    speed=${rest%%:*}; rest=${rest#*:}
    offset=${rest%%:*}; top=${rest#*:}
    inputs="$inputs -i $work/$name.png"
    if [ "$speed" -lt 0 ]; then
      xexpr="2200-mod($((-speed))*t+$offset\,2800)"
    else
      xexpr="mod($speed*t+$offset\,2800)-600"
    fi
    graph="$graph;[$n:v]$still[v$n];[s$((n - 1))][v$n]overlay=x='$xexpr':y=$top:eval=frame[s$n]"
  done
  # shellcheck disable=SC2086
  ff $inputs \
    -f lavfi -i "anoisesrc=color=brown:amplitude=0.35:sample_rate=44100:seed=7" \
    -f lavfi -i "sine=frequency=392:sample_rate=44100" \
    -filter_complex "$graph;[$((n + 1)):a]lowpass=f=900,volume=0.8[hum];[$((n + 2)):a]volume='between(t,$4,$4+0.35)*0.25':eval=frame[horn];[hum][horn]amix=inputs=2:normalize=0,aformat=channel_layouts=stereo[a]" \
    -map "[s$n]" -map "[a]" -t "$2" $x264 -c:a aac -b:a 96k -ar 44100 -ac 2 -movflags +faststart "$out/$1"
}
street_clip city-traffic.mp4 5.7 "car-red:420:300:760 car-blue:-360:900:880 car-yellow:520:1500:770 car-red:-450:200:890" 2.1
street_clip city-buses.mp4 10 "bus-green:260:400:700 car-blue:-380:500:880 bus-orange:-220:1400:820 car-yellow:480:2000:770" 4
street_clip city-traffic-stream.mp4 15.5 "car-red:430:0:760 car-blue:-390:300:880 car-yellow:470:900:770 car-blue:410:1700:765 car-red:-420:1300:890 car-yellow:-350:2200:885" 9

# ---- photos cut from the traffic clip ------------------------------------------------------
ff -ss 0.5 -i "$out/city-traffic.mp4" -frames:v 1 "$work/frame-0.png"
ff -ss 2 -i "$out/city-traffic.mp4" -frames:v 1 "$work/frame-1.png"
ff -ss 3.5 -i "$out/city-traffic.mp4" -frames:v 1 "$work/frame-2.png"
convert "$work/frame-0.png" -resize 1200x -gravity center -extent 1200x800 -strip -quality 85 "$out/sample-image-1.jpg"
convert "$work/frame-1.png" -resize 1200x -resize 600x900^ -gravity center -extent 600x900 -strip -quality 85 "$out/sample-image-2.jpg"
convert "$work/frame-2.png" -resize 1200x -resize 720x720^ -gravity center -extent 720x720 \
  \( -size 720x720 xc:black -fill white -draw 'circle 360,360 360,58' \) \
  -alpha off -compose CopyOpacity -composite -strip "$out/sample-image-3.png"

# ---- the meadow with a hare (two RTP hint tracks through -movflags +rtphint) --------------
convert -size 640x220 gradient:'#8ecdf0-#d8f0fa' \( -size 640x140 gradient:'#5fae4a-#3d7f31' \) -append \
  -fill '#fff6b0' -draw 'circle 540,60 540,96' \
  -fill '#2f6b27' -draw 'ellipse 120,230 90,30 0,360 ellipse 420,240 120,26 0,360' "$work/meadow.png"
convert -size 90x80 xc:none -fill '#b99a7c' -draw 'ellipse 45,55 36,22 0,360' \
  -draw 'ellipse 70,30 12,26 0,360' -draw 'ellipse 56,26 9,24 0,360' -fill '#1b1b1b' -draw 'circle 74,44 77,44' \
  "$work/hare.png"
ff -loop 1 -framerate 24 -i "$work/meadow.png" -loop 1 -framerate 24 -i "$work/hare.png" \
  -f lavfi -i "sine=frequency=262:sample_rate=22050" -f lavfi -i "sine=frequency=330:sample_rate=22050" \
  -filter_complex "[0:v][1:v]overlay=x='mod(90*t\,730)-90':y='250-abs(60*sin(3*t))':eval=frame,format=yuv420p[v];[2:a][3:a]amerge=inputs=2,volume='0.3*(0.6+0.4*sin(2*t))':eval=frame[a]" \
  -map "[v]" -map "[a]" -t 60 $x264 -c:a aac -b:a 48k -ar 22050 -ac 2 -fflags +bitexact -movflags +rtphint+faststart "$out/big-buck-bunny.mp4"

# ---- the flower ------------------------------------------------------------------------------
convert -size 960x960 radial-gradient:'#f0e6d0-#a8c98a' "$work/flower-bg.png"
convert -size 700x700 xc:none -fill '#e8578f' \
  -draw 'ellipse 350,170 70,150 0,360' -draw 'ellipse 350,530 70,150 0,360' \
  -draw 'ellipse 170,350 150,70 0,360' -draw 'ellipse 530,350 150,70 0,360' \
  -fill '#f27aa8' -draw 'translate 350,350 rotate 45 ellipse 0,-180 60,140 0,360' \
  -draw 'translate 350,350 rotate 135 ellipse 0,-180 60,140 0,360' \
  -draw 'translate 350,350 rotate 225 ellipse 0,-180 60,140 0,360' \
  -draw 'translate 350,350 rotate 315 ellipse 0,-180 60,140 0,360' \
  -fill '#f2c230' -draw 'circle 350,350 350,260' "$work/flower.png"
ff -loop 1 -framerate 30 -i "$work/flower-bg.png" -loop 1 -framerate 30 -i "$work/flower.png" \
  -f lavfi -i "sine=frequency=523.25:sample_rate=48000" -f lavfi -i "sine=frequency=659.25:sample_rate=48000" \
  -filter_complex "[1:v]rotate='0.25*t':c=none:ow=700:oh=700[f];[0:v][f]overlay=130:130:eval=frame,crop=960:540:0:210,format=yuv420p[v];[2:a][3:a]amerge=inputs=2,volume=0.15[a]" \
  -map "[v]" -map "[a]" -t 5 $x264 -c:a aac -b:a 96k -ar 48000 -ac 2 -movflags +faststart "$out/flower.mp4"

# ---- the two GIFs -----------------------------------------------------------------------------
frames=""
for y in 8 22 40 58 40 22; do
  convert -size 82x82 xc:'#f4f1ea' -fill '#d2413a' -draw "circle 41,$((y + 8)) 41,$y" "$work/ball-$y.png"
  frames="$frames $work/ball-$y.png"
done
# shellcheck disable=SC2086
convert -delay 8 -loop 0 $frames -layers Optimize "$out/bouncing-ball.gif"
convert -size 480x240 xc:'#2a6fb5' -fill '#3f9b4a' \
  -draw 'ellipse 60,90 40,55 0,360 ellipse 200,150 60,40 0,360 ellipse 330,80 50,35 0,360 ellipse 420,170 35,45 0,360' \
  -fill '#f4f4f4' -draw 'rectangle 0,0 480,14 rectangle 0,226 480,240' "$work/earth-map.png"
frames=""
i=0
while [ "$i" -lt 36 ]; do
  convert "$work/earth-map.png" -roll "+$((i * 480 / 36))+0" -crop 240x240+0+0 +repage \
    \( -size 240x240 xc:black -fill white -draw 'circle 120,120 120,10' \) -alpha off -compose CopyOpacity -composite \
    -compose over -background black -gravity center -extent 320x240 -flatten "$work/earth-$i.png"
  frames="$frames $work/earth-$i.png"
  i=$((i + 1))
done
# shellcheck disable=SC2086
convert -delay 10 -loop 0 $frames -colors 32 "$out/rotating-earth.gif"

# ---- the grapefruit ---------------------------------------------------------------------------
convert -size 332x332 xc:'#fbf7ef' -fill '#f08a3c' -draw 'circle 166,166 166,16' \
  -fill '#fbe9c9' -draw 'circle 166,166 166,30' -fill '#ee5a4f' \
  -draw 'translate 166,166 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -draw 'translate 166,166 rotate 45 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -draw 'translate 166,166 rotate 90 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -draw 'translate 166,166 rotate 135 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -draw 'translate 166,166 rotate 180 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -draw 'translate 166,166 rotate 225 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -draw 'translate 166,166 rotate 270 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -draw 'translate 166,166 rotate 315 path "M 0,0 L 118,-42 A 125,125 0 0,1 118,42 Z"' \
  -strip -quality 88 "$out/grapefruit.jpg"

# ---- the two MP3s -----------------------------------------------------------------------------
notes=""
for chord in "C4 E4" "E4 G4" "G4 C5" "E4 A4" "F4 A4" "G4 B4"; do
  set -- $chord
  sox -R -n -r 44100 -c 2 -b 16 "$work/note-$1-$2.wav" synth 0.5 pluck "$1" pluck "$2"
  notes="$notes $work/note-$1-$2.wav"
done
# shellcheck disable=SC2086
sox -R $notes "$work/music.wav" gain -6 fade 0 3 0.3
lame --quiet -b 128 --resample 44.1 "$work/music.wav" "$out/music.mp3"
sox -R -n -r 44100 -c 2 -b 16 "$work/roar.wav" synth 2 brownnoise synth 2 sawtooth mix 70 \
  lowpass 600 tremolo 11 60 gain -3 fade 0.15 2 0.6
lame --quiet -V 4 "$work/roar.wav" "$out/t-rex-roar.mp3"

# ---- provenance -----------------------------------------------------------------------------
ffv="$(ffmpeg -version | head -n1 | cut -d' ' -f3)"
imv="$(convert -version | head -n1 | cut -d' ' -f3)"
soxv="$(sox --version | sed 's/.*v//')"
lamev="$(lame --version | head -n1 | sed 's/.*version \([^ ]*\).*/\1/')"
tools="tools/make-sample-media.sh of this project, with Debian's ffmpeg $ffv, ImageMagick $imv, SoX $soxv and LAME $lamev"
licence="CC0-1.0: made for this project, no outside material"
record() { # file description [derivedFrom]
  bytes="$(stat -c %s "$out/$1")"
  sum="$(sha256sum "$out/$1" | cut -d' ' -f1)"
  derived=""
  [ -n "${3:-}" ] && derived=", \"derivedFrom\": \"$3\""
  printf '  {"file": "%s", "bytes": %s, "sha256": "%s", "source": "%s", "license": "%s", "downloaded": "never: generated at build time", "credit": "Vantrel sample media", "description": "%s"%s}' \
    "$1" "$bytes" "$sum" "$tools" "$licence" "$2" "$derived"
}
{
  echo "["
  record city-traffic.mp4 "Drawn street with cars, brown-noise traffic hum and a short horn; 5.7 s, 1920x1080 H.264, 44.1 kHz stereo AAC"
  echo ","
  record city-buses.mp4 "Drawn street with buses; 10 s, 1920x1080 H.264, 44.1 kHz stereo AAC"
  echo ","
  record city-traffic-stream.mp4 "Drawn street with a stream of cars; 15.5 s, 1920x1080 H.264, 44.1 kHz stereo AAC"
  echo ","
  record big-buck-bunny.mp4 "Drawn meadow with a hopping hare and two sine tones; 60 s, 640x360 H.264, 22.05 kHz stereo AAC, two RTP hint tracks"
  echo ","
  record flower.mp4 "Drawn flower turning slowly; 5 s, 960x540 H.264, 48 kHz stereo AAC"
  echo ","
  record bouncing-ball.gif "Red ball bouncing; 82x82 animated GIF, 6 frames"
  echo ","
  record rotating-earth.gif "Striped globe turning; 320x240 animated GIF, 36 frames"
  echo ","
  record sample-image-1.jpg "Frame at 0.5 s scaled to 1200 px wide and cut to 1200x800" city-traffic.mp4
  echo ","
  record sample-image-2.jpg "Frame at 2 s scaled to 1200 px wide and cut to 600x900" city-traffic.mp4
  echo ","
  record sample-image-3.png "Frame at 3.5 s cut to 720x720 inside a round transparent mask" city-traffic.mp4
  echo ","
  record grapefruit.jpg "Drawn grapefruit slice; 332x332 JPEG"
  echo ","
  record music.mp3 "Plucked-string chord melody synthesised by SoX; 3 s, 44.1 kHz stereo, 128 kb/s"
  echo ","
  record t-rex-roar.mp3 "Low growl of brown noise and a sawtooth synthesised by SoX; 2 s, 44.1 kHz stereo, variable bitrate"
  echo
  echo "]"
} >"$out/provenance.json"
echo "$hash" >"$stamp"
