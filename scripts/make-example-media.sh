#!/usr/bin/env bash
# Writes the example trains' placeholder images and sounds: tiny files of the
# right kind and size, so that each example folder is a complete train folder
# (its panel2.cfg and sound.cfg name them) without pictures or recordings.
# Images are 24-bit BMPs; a digit strip is one 8-pixel frame per value, as
# the panel's Interval = 8 expects. Sounds are a tenth of a second of
# silence, 8 kHz mono. Run from anywhere; writes into examples/.
set -euo pipefail
cd "$(dirname "$0")/../examples"

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }

bmp() { # file, width, height: a black image
  local w=$2 h=$3 row=$(( ($2 * 3 + 3) / 4 * 4 ))
  local data=$((row * h))
  { printf 'BM'; le32 $((54 + data)); le32 0; le32 54
    le32 40; le32 "$w"; le32 "$h"; le16 1; le16 24; le32 0; le32 "$data"; le32 2835; le32 2835; le32 0; le32 0
    head -c "$data" /dev/zero; } > "$1"
}

wav() { # file: 800 samples of silence
  local n=800
  { printf 'RIFF'; le32 $((36 + n)); printf 'WAVEfmt '; le32 16; le16 1; le16 1; le32 8000; le32 8000; le16 1; le16 8
    printf 'data'; le32 "$n"; head -c "$n" /dev/zero | tr '\0' '\200'; } > "$1"
}

for train in emu dmu steam; do
  bmp "$train/panel.bmp" 64 48
  bmp "$train/lamp.bmp" 8 8
  bmp "$train/needle.bmp" 8 8
  bmp "$train/reverser.bmp" 8 24    # 3 frames: neutral, forward, backward
  bmp "$train/digits.bmp" 8 80      # 10 frames: 0 to 9
  wav "$train/aws_horn.wav"
  wav "$train/aws_bell.wav"
done
for s in tpws_alarm vigilance_alarm overspeed_alarm wiper raindrop1 raindrop2 raindrop3; do wav "emu/$s.wav"; done
bmp emu/direction.bmp 8 24
for s in vigilance_alarm gear_change temperature_alarm; do wav "dmu/$s.wav"; done
bmp dmu/gear.bmp 8 40                # 5 frames: neutral and gears 1 to 4
echo "placeholder images and sounds written in examples/emu, examples/dmu, examples/steam"
