#!/usr/bin/env bash
# Makes the side bench/record_bench records: ten tracks of 4:30 (45:00 in
# all; stereo pink noise at 44.1 kHz, a different stretch of it each) as
# FOLDER/flac/NN.flac and FOLDER/mp3/NN.mp3 (192 kbit/s CBR), each folder
# with side.m3u listing them and side.txt listing them for ffmpeg's concat
# demuxer. A file that is already there is left as it is.
#
# Usage: bench/make_record_side.sh FOLDER   (needs sox, flac, lame)
set -euo pipefail
folder=$1
mkdir -p "$folder"/{flac,mp3}
source=$folder/source.wav
[[ -f $source ]] || sox -n -r 44100 -c 2 -b 16 "$source" synth 600 pinknoise vol 0.3

encode() {
  local folder=$1 n=$2 name wav
  name=$(printf '%02d' "$n")
  wav=$folder/$name.wav
  if [[ ! -f $folder/flac/$name.flac || ! -f $folder/mp3/$name.mp3 ]]; then
    sox "$folder/source.wav" "$wav" trim $((n * 30)) 270
    [[ -f $folder/flac/$name.flac ]] || flac -s -5 "$wav" -o "$folder/flac/$name.flac"
    [[ -f $folder/mp3/$name.mp3 ]] || lame --quiet -b 192 "$wav" "$folder/mp3/$name.mp3"
    rm -f "$wav"
  fi
}
export -f encode
seq 1 10 | xargs -P 6 -I{} bash -c 'encode "$0" {}' "$folder"
for kind in flac mp3; do
  : >"$folder/$kind/side.m3u"
  : >"$folder/$kind/side.txt"
  for n in $(seq -w 1 10); do
    echo "$n.$kind" >>"$folder/$kind/side.m3u"
    echo "file '$folder/$kind/$n.$kind'" >>"$folder/$kind/side.txt"
  done
done
