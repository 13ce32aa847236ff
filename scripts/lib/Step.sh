# shellcheck shell=bash
# What the scripts of many stages share, sourced by each: step TITLE prints a stage's title with
# the seconds since the script began, so that a log shows where the time went.
step() {
  echo
  echo "=== $* ($SECONDS s)"
}
