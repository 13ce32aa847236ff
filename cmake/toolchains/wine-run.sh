#!/bin/sh
# Runs a Windows program under wine, as the tests and the test discovery do. Wine keeps the
# variables whose names begin with QT_ from Windows programs unless they come prefixed with
# WINE: so QT_QPA_PLATFORM=offscreen, which the window tests set, reaches the program here.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
  export "WINE$name=$(printenv "$name")"
done
exec /usr/lib/wine/wine64 "$@"
