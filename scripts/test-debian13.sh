#!/usr/bin/env bash
# Runs the test command (scripts/test.sh) and the package check (scripts/test-package.sh) on a
# clean copy of the tree in a root of another Debian release, as a user of that release would:
# Debian 13 (trixie) unless another suite is named (`bash scripts/test-debian13.sh forky`). The
# package check's piuparts run follows, with the network, on the package the check built; --keep
# DIR leaves the source and binary packages in DIR.
#
# usage: test-debian13.sh [SUITE] [--keep DIR]
#
# The root is made with mmdebstrap from Debian's packages, with what install-deps.sh installs for
# the tests and the package, and kept in /var/cache/mandelbrot-model/ (MANDELBROT_MODEL_CACHE
# overrides) for later runs; it is made anew once it is a week old, so that it follows the
# release's updates, or when install-deps.sh has changed. A run changes nothing in it: it works on
# a layer of its own over the root (overlayfs), in namespaces of its own for mounts, processes,
# the network and the rest, so that its X servers and message buses meet no one else's and
# nothing it started outlives it. Needs root, as the package check does.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(id -u) -ne 0 ]]; then
  exec sudo --preserve-env=MANDELBROT_MODEL_CACHE bash "$0" "$@"
fi
suite=trixie
keep=
while [[ $# -gt 0 ]]; do
  case $1 in
    --keep) keep=$(realpath "$2"); shift 2 ;;
    -*) echo "usage: $0 [SUITE] [--keep DIR]" >&2; exit 2 ;;
    *) suite=$1; shift ;;
  esac
done
cache=${MANDELBROT_MODEL_CACHE:-/var/cache/mandelbrot-model}/debian-$suite
max_age_minutes=$((7 * 24 * 60))

if ! command -v mmdebstrap >/dev/null; then
  apt-get -y -qq -o DPkg::Lock::Timeout=900 update
  DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=900 \
    install --no-install-recommends mmdebstrap
fi

# in_root ROOT LAYER NETWORK COMMAND: runs the shell COMMAND as root inside ROOT, with the
# changes it makes written to the folder LAYER (ROOT itself when LAYER is empty). Without NETWORK
# (empty) the command has only a loopback interface of its own. The command's processes, mounts
# and abstract sockets end with it.
in_root() {
  local namespaces=(--mount --pid --ipc --uts --fork)
  [[ -n "$3" ]] || namespaces+=(--net)
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  unshare "${namespaces[@]}" bash -euo pipefail -c '
    root=$1 layer=$2 command=$3
    mount --make-rprivate /
    if [[ -n $layer ]]; then
      mkdir -p "$layer/upper" "$layer/work" "$layer/merged"
      mount -t overlay overlay \
        -o "lowerdir=$root,upperdir=$layer/upper,workdir=$layer/work" "$layer/merged"
      root=$layer/merged
    else
      mount --bind "$root" "$root"
    fi
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --bind /dev "$root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
    mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
    for dir in dev/shm tmp run; do
      mount -t tmpfs -o mode=1777 tmpfs "$root/$dir"
    done
    ip link set lo up 2>/dev/null || true
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
      HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" /bin/bash -euo pipefail -c "$command"
  ' in-root "$1" "$2" "$4"
}

# make_root: makes the root in $cache.new. dpkg there need not sync every file it writes: a root
# cut short is made anew.
# shellcheck disable=SC2016 # the command is expanded by the shell in the root
make_root() {
  rm -rf "$cache.new"
  mkdir -p "$cache.new"
  mmdebstrap --variant=apt --dpkgopt=force-unsafe-io "$suite" "$cache.new/root" &&
    cp scripts/install-deps.sh "$cache.new/root/root/" &&
    in_root "$cache.new/root" "" network \
      'for what in --test --package; do bash /root/install-deps.sh "$what"; done; apt-get clean' &&
    rm "$cache.new/root/root/install-deps.sh" && sync -f "$cache.new/root"
}

# The root is shared by concurrent runs and replaced by one alone.
mkdir -p "$(dirname "$cache")"
exec 9>"$cache.lock"
flock 9
key="$suite $(sha256sum scripts/install-deps.sh | cut -d' ' -f1)"
[[ -d "$cache/root" && "$(cat "$cache/key" 2>/dev/null)" == "$key" ]] && current=yes || current=
if [[ -z $current || -n $(find "$cache/key" -mmin +$max_age_minutes) ]]; then
  echo "== mmdebstrap --variant=apt $suite, with what install-deps.sh installs"
  if make_root >"$cache.log" 2>&1; then
    echo "$key" >"$cache.new/key"
    rm -rf "$cache"
    mv "$cache.new" "$cache"
  elif [[ -n $current ]]; then
    # A week-old root still serves while the archive cannot be reached.
    echo "The root could not be made anew, the old one is used: $(tail -n 3 "$cache.log")"
  else
    tail -n 40 "$cache.log"
    echo "FAIL: the $suite root could not be made" >&2
    exit 1
  fi
fi
flock -s 9

layer=$(mktemp -d)
trap 'rm -rf "$layer"' EXIT
mkdir -p "$layer/upper/build/mandelbrot-model"
bash scripts/copy-tree.sh "$layer/upper/build/mandelbrot-model"
# shellcheck source=/dev/null # the root's own release file, there only once the root is made
echo "== $(. "$cache/root/etc/os-release" && echo "$PRETTY_NAME"): scripts/test.sh"
# With no locale set, as on a bare system (the variables are not passed into the root).
in_root "$cache/root" "$layer" "" 'cd /build/mandelbrot-model && bash scripts/test.sh &&
  bash scripts/test-package.sh --keep /build/packages --no-piuparts'
# piuparts makes its root from Debian's archive; nothing here starts a server.
in_root "$cache/root" "$layer" network "cd /build/mandelbrot-model &&
  bash scripts/test-piuparts.sh $suite /build/packages/mandelbrot-model_*_*.deb"
if [[ -n $keep ]]; then
  mkdir -p "$keep"
  cp "$layer"/upper/build/packages/* "$keep/"
fi
