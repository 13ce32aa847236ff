#!/usr/bin/env bash
# Renders the program's icon from its one drawing into the PNG sizes of the hicolor theme and
# into the Windows icon file. Run it after changing the drawing, and commit what it writes.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../ui/resources"

# The desktop entry's id, which names the icon, from the one place that states it.
id=$(sed -n 's/^set(MANDELBROT_APP_ID \(.*\))$/\1/p' ../../CMakeLists.txt)
svg=icons/hicolor/scalable/apps/$id.svg
sizes=(16 22 24 32 48 64 128 256)

for size in "${sizes[@]}"; do
  dir=icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" "$svg" --output "$dir/$id.png"
done

# The program file on Windows carries the sizes its shell asks for.
convert icons/hicolor/{16x16,24x24,32x32,48x48,256x256}/apps/"$id".png mandelbrot-model.ico
