#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own Qt sources, once, into a
# cache outside the work tree, and prints the cache's prefix. A cache is
# reused while Qt's version and the options below are the same.
#   HQ_QT_WINDOWS_CACHE  the cache's folder (default /var/cache/history-quiz)
#   HQ_MIRROR            the Debian archive for the sources, where the machine
#                        has no deb-src entry (default: its own Debian entry's)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/debian-mirror.sh"
version=6.4.2

# Only what the quiz and its tests use: Core, Gui, Widgets, Test and the
# windows and offscreen platform plugins. wintab.h is not in Debian's tarball
# (tablet events off); with OpenGL off, dynamicgl must go too.
options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_pkg_config=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
)
key=$( { echo "$version"; printf '%s\n' "${options[@]}"; cat "$here/cmake/mingw-w64-x86_64.cmake"; } | sha256sum | cut -c1-12)
cache=${HQ_QT_WINDOWS_CACHE:-/var/cache/history-quiz}
prefix=$cache/qt-$version-mingw-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

log() { echo "[qt for windows] $*" >&2; }
mkdir -p "$cache"
src=$cache/src/qt6-base-$version+dfsg
if [[ ! -d $src ]]; then
  log "fetching Debian's qt6-base $version sources"
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list; then
    # A twin of the system's Debian entry, for sources.
    mirror=$(debian_mirror)
    cat >/etc/apt/sources.list.d/history-quiz-src.sources <<SRC
Types: deb-src
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    "$here/scripts/apt.sh" update -q >&2
  fi
  mkdir -p "$cache/src"
  (cd "$cache/src" && "$here/scripts/apt.sh" source -q "qt6-base=$version+dfsg-10" >&2)
fi

build=$cache/build-$key
log "configuring into $prefix"
cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$cache/configure-$key.log"
log "building (about 1,000 compiles; progress in $cache/build-$key.log)"
nice cmake --build "$build" -j"$(nproc)" >"$cache/build-$key.log" 2>&1 || { tail -40 "$cache/build-$key.log" >&2; exit 1; }
cmake --install "$build" >/dev/null
rm -rf "$build"
touch "$prefix/.complete"
echo "$prefix"
