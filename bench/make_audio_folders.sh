#!/usr/bin/env bash
# Makes the folders bench/audio_bench reads: 30 tracks of 3 to 5 minutes
# (stereo pink noise at 44.1 kHz, a different length each) in each of
# FOLDER/wav, flac, ogg (Vorbis), mp3 (CBR without a Xing header, lame -t)
# and m4a (AAC). A folder that already holds its 30 files is left as it is.
#
# Usage: bench/make_audio_folders.sh FOLDER   (needs sox, flac, lame, ffmpeg)
set -euo pipefail
folder=$1
mkdir -p "$folder"/{wav,flac,ogg,mp3,m4a}
source=$folder/source.wav
[[ -f $source ]] || sox -n -r 44100 -c 2 -b 16 "$source" synth 300 pinknoise vol 0.3

encode() {
  local folder=$1 n=$2 name seconds
  name=$(printf '%02d' "$n")
  seconds=$((180 + (n * 53) % 120))
  [[ -f $folder/wav/$name.wav ]] || sox "$folder/source.wav" "$folder/wav/$name.wav" trim 0 "$seconds"
  [[ -f $folder/flac/$name.flac ]] || flac -s -5 "$folder/wav/$name.wav" -o "$folder/flac/$name.flac"
  [[ -f $folder/ogg/$name.ogg ]] || ffmpeg -v error -i "$folder/wav/$name.wav" -c:a libvorbis -q:a 4 "$folder/ogg/$name.ogg"
  [[ -f $folder/mp3/$name.mp3 ]] || lame --quiet -t -b 192 "$folder/wav/$name.wav" "$folder/mp3/$name.mp3"
  [[ -f $folder/m4a/$name.m4a ]] || ffmpeg -v error -i "$folder/wav/$name.wav" -c:a aac -b:a 192k "$folder/m4a/$name.m4a"
}
export -f encode
seq 1 30 | xargs -P 6 -I{} bash -c 'encode "$0" {}' "$folder"
