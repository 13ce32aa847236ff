#!/bin/sh
# The plot of the built program on scaled outputs of sway: at scale 1.5, where Qt before 6.5 draws
# at 2 and sway shrinks the buffer, at scale 2, and after the output goes from scale 1 to 2 while
# the program runs. Each time the defaults' plot must keep every cell it has at scale 1: each of
# the window's pixels that the plot colours there must show some of its colour on the screen, in
# it or a neighbour, and none far from them.
# sway shows its screen in a window on a bare X server, where xdotool clicks as a user would.
#
# usage: WaylandScaleTest.sh PROGRAM [QT-PLATFORM-PLUGINS-FOLDER]
# Exits 77 (skipped) when sway, the X tools or Qt's Wayland platform are not installed.

program=$1
platforms=$2
compositor=sway
# shellcheck source=tests/ui/WaylandCompositor.sh
. "$(dirname "$0")/WaylandCompositor.sh"
require_compositor "$platforms" Xvfb xdotool import convert setpriv

# usage: set_scale SCALE
set_scale() {
  sway_command -q output '*' scale "$1" || fail "sway took no scale $1"
  scale=$1
}

# The plot's drawing area, in the window's pixels.
read_layout
# shellcheck disable=SC2086,SC2154 # the four numbers that read_layout sets
set -- $plot_inner
inner_left=$1 inner_top=$2 inner_width=$3 inner_height=$4

# Writes to FILE the cells of the plot that show on the screen: white where the window's pixel
# is coloured (some of it darker than the background), black elsewhere; one pixel to each of
# the window's, averaged over the screen pixels that show it.
plot_cells() {
  import -window root "$work/scaled.png" || fail "cannot read the screen"
  convert "$work/scaled.png" \
    -crop "$(scaled "$inner_width")x$(scaled "$inner_height")+$((left + $(scaled "$inner_left")))+$((top + $(scaled "$inner_top")))" \
    +repage -filter Box -resize "${inner_width}x${inner_height}!" -colorspace Gray \
    -threshold 99% -negate "$1"
}
count_white() {
  convert "$@" -format '%[fx:round(mean*w*h)]' info:
}
# Succeeds once the plot shows some cells: a run has drawn.
plotted() {
  xdotool mousemove 1023 767
  plot_cells "$work/cells.png" && [ "$(count_white "$work/cells.png")" -gt 0 ]
}
# usage: run_defaults WHAT: runs the defaults and waits until their plot shows.
run_defaults() {
  click_control cmdCalc
  wait_until 10 plotted || fail "no plot showed $1"
}
# usage: expect_every_cell WHAT: fails unless each cell of the reference shows.
expect_every_cell() {
  run_defaults "$1"
  cp "$work/cells.png" "$work/cells-$scale.png"
  # Drawn at a fractional ratio, a line may fall in the next pixel of the window's: a cell counts
  # as shown where it or a neighbour shows.
  lost=$(count_white "$work/reference.png" \( "$work/cells.png" -morphology Dilate Square:1 \
    -negate \) -compose Multiply -composite)
  [ "$lost" -eq 0 ] || fail "$lost of the plot's $cells cells are lost $1"
  # Nor does the plot show where it has nothing, beyond the neighbours of its cells.
  stray=$(count_white "$work/cells.png" \( "$work/reference.png" -morphology Dilate Square:1 \
    -negate \) -compose Multiply -composite)
  [ "$stray" -eq 0 ] || fail "$stray cells show $1 where the plot at scale 1 has none"
}

start_compositor
start_wayland_program
run_defaults "at scale 1"
cp "$work/cells.png" "$work/reference.png"
cells=$(count_white "$work/reference.png")
# Black and dark-blue polylines over a grey axis: a few hundred cells.
[ "$cells" -gt 200 ] || fail "the plot at scale 1 has only $cells cells"

# The scale changes while the program runs: the next run draws for the buffer the window has.
# sway keeps the window's place in the smaller layout of scale 2, partly off the screen.
set_scale 2
sway_command -q '[app_id="org.mandelbrot_model.MandelbrotModel"]' move position center ||
  fail "sway did not move the window"
locate_window
expect_every_cell "after the output went from scale 1 to 2"
stop_wayland_program

for output_scale in 1.5 2; do
  set_scale $output_scale
  start_wayland_program
  expect_every_cell "at scale $output_scale"
  stop_wayland_program
done
echo "PASS"
