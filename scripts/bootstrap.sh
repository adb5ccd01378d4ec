#!/usr/bin/env bash
# Installs the Debian packages Kestrovane needs to build, run and test. Idempotent and quiet when nothing is
# missing; this is the only place that lists system packages.
set -euo pipefail

packages=(
  # compiler and build
  g++ cmake ninja-build pkg-config
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-image-formats-plugins
  # image libraries (libheif and libtiff are opened by the application when a run needs them)
  libwebp-dev libjpeg62-turbo-dev libheif-dev libtiff-dev
  libexiv2-dev libpotrace-dev zlib1g-dev libpng-dev libspng-dev
  # colour profiles made from the colour codes a PNG's cICP chunk states
  liblcms2-dev
  # SVG drawing: tools/svgrender, the process that draws each SVG, links librsvg and cairo
  librsvg2-dev libcairo2-dev
  # JSON reader of the fake-data generator's locale files, and Unicode case mapping for its generated names
  nlohmann-json3-dev libicu-dev
  # content hashes of the originals the jobs read, to know them unchanged (XXH3)
  libxxhash-dev
  # Xlib, whose I/O error handler ends the application in order when its X display goes away
  libx11-dev
  # programs the application runs
  pngquant
  # tests and benchmarks (rsvg-convert, librsvg's own converter, draws the drawings ours are checked against;
  # clang checks that the fake-data library is standard C++ that another compiler takes too)
  libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth unzip qpdf poppler-utils dbus-daemon
  libheif-examples libtiff-tools webp libjpeg-turbo-progs librsvg2-bin
  # an exFAT drive through FUSE, for the tests of writing where there are no hard links
  exfat-fuse exfatprogs
)

# Only for the comparisons with other programs under bench/: `scripts/bootstrap.sh --bench`.
bench_packages=(
  libimage-exiftool-perl
  libvips-tools imagemagick
  potrace
  time
)
if [ "${1:-}" = "--bench" ]; then
  packages+=("${bench_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
