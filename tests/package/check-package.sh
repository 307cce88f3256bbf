#!/usr/bin/env bash
# Builds the Debian package with cpack and checks what a machine installing it
# gets: the files, the control fields, a Depends that brings every library
# the program loads (its platform plugin and its font too) and no Qt library
# it does not, a valid desktop entry, the icon, and the program from the
# package starting on an X server.
#
# usage: check-package.sh build-dir version icon.xpm xcb-plugin
#   version     the project's version, which the package must carry
#   icon.xpm    the icon's source, which the packaged PNG must match
#   xcb-plugin  the Qt platform plugin the program uses on an X desktop
set -uo pipefail

(($# == 4)) || {
  echo "usage: $0 build-dir version icon.xpm xcb-plugin" >&2
  exit 2
}
build=$(realpath "$1")
version=$2
xpm=$3
plugin=$4

readonly name=history-quiz
# The program puts this family in place of its designed "MS Sans Serif".
readonly font_family='Liberation Sans'

work=$build/package-check
rm -rf "$work"
mkdir -p "$work"
xvfb_pid='' quiz_pid=''
cleanup() {
  local pid
  for pid in "$quiz_pid" "$xvfb_pid"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
}
trap cleanup EXIT

problems=0
fail() {
  echo "FAIL: $*"
  problems=$((problems + 1))
}
# For what the remaining checks cannot go on without.
stop() {
  echo "FAIL: $*"
  exit 1
}

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps desktop-file-validate file readelf ldd \
  fc-match compare Xvfb xdotool; do
  command -v "$tool" >/dev/null || stop "$tool is missing: run scripts/install-deps.sh"
done

# owner PATH: the Debian package that holds PATH here. With /lib a link to
# /usr/lib, dpkg knows a library under one of the two names only.
owner() {
  local p q
  for p in "$1" "$(readlink -f "$1")"; do
    for q in "$p" "${p#/usr}" "/usr$p"; do
      dpkg -S "$q" 2>/dev/null | grep -v '^diversion' | sed -n '1s/^\([^:,]*\).*/\1/p' | grep . && return
    done
  done
  return 1
}

# --- the package -------------------------------------------------------------

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  stop "cpack failed:$(echo; cat "$work/cpack.log")"
shopt -s nullglob
debs=("$work"/out/*.deb)
shopt -u nullglob
((${#debs[@]} == 1)) || stop "cpack made ${#debs[@]} .deb files, not one: ${debs[*]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "${name}_${version}_${arch}.deb" ]] ||
  fail "package file $(basename "$deb") is not named ${name}_${version}_${arch}.deb"

# --- the control fields ------------------------------------------------------

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  local got
  got=$(field "$1")
  [[ $got == "$2" ]] || fail "control field $1 is '$got', not '$2'"
}
expect_field Package "$name"
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Section education
[[ $(field Maintainer) =~ ^[^\<\>]*[^\ \<\>]\ \<[^\ @\<\>]+@[^\ @\<\>]+\>$ ]] ||
  fail "control field Maintainer '$(field Maintainer)' is not 'Name <address>'"
description=$(field Description)
summary=$(head -n 1 <<<"$description")
[[ -n $summary && ${#summary} -le 80 ]] || fail "the description's summary line is empty or over 80 characters: '$summary'"
(($(wc -l <<<"$description") > 1)) || fail "the description has no long part"

# --- the files ---------------------------------------------------------------

# Mode, owner and path of each member.
dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' >"$work/files"
cat >"$work/files.expected" <<EOF
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/$name
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/applications/
-rw-r--r-- root/root ./usr/share/applications/$name.desktop
drwxr-xr-x root/root ./usr/share/icons/
drwxr-xr-x root/root ./usr/share/icons/hicolor/
drwxr-xr-x root/root ./usr/share/icons/hicolor/32x32/
drwxr-xr-x root/root ./usr/share/icons/hicolor/32x32/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/$name.png
EOF
diff -u "$work/files.expected" "$work/files" >"$work/files.diff" ||
  fail "the package's files differ from the expected list (- expected, + packaged):$(echo; tail -n +3 "$work/files.diff")"

root=$work/root
dpkg-deb -x "$deb" "$root" || stop "dpkg-deb -x failed"
bin=$root/usr/bin/$name
[[ -x $bin ]] || stop "the package has no program /usr/bin/$name"

# --- the libraries and Depends -----------------------------------------------

# A run path left from the build tree would find libraries only on this machine.
runpath=$(readelf -d "$bin" | grep -E '\((RPATH|RUNPATH)\)')
[[ -z $runpath ]] || fail "the packaged program has a run path: $runpath"

ldd "$bin" >"$work/ldd" 2>&1 || stop "ldd failed on the packaged program:$(echo; cat "$work/ldd")"
missing=$(grep 'not found' "$work/ldd")
[[ -z $missing ]] || fail "the packaged program does not find its libraries:$(echo; echo "$missing")"

# The package names in Depends, alternatives included, without versions.
depends=$(field Depends)
mapfile -t depends_names < <(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | grep .)
in_depends() {
  local d
  for d in "${depends_names[@]}"; do [[ $d == "$1" ]] && return 0; done
  return 1
}

needed_pkgs=()
while read -r lib; do
  path=$(awk -v lib="$lib" '$1 == lib && $2 == "=>" {print $3}' "$work/ldd")
  [[ -n $path && -e $path ]] || {
    fail "NEEDED $lib does not resolve"
    continue
  }
  pkg=$(owner "$path") || {
    fail "no Debian package holds $path ($lib)"
    continue
  }
  needed_pkgs+=("$pkg")
  in_depends "$pkg" || fail "Depends lacks $pkg, which holds the program's $lib ($path); Depends: $depends"
done < <(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
((${#needed_pkgs[@]})) || fail "readelf found no NEEDED library in the packaged program"

[[ -e $plugin ]] || stop "no platform plugin at $plugin"
plugin_pkg=$(owner "$plugin") || stop "no Debian package holds $plugin"
in_depends "$plugin_pkg" || fail "Depends lacks $plugin_pkg, which holds the platform plugin $(basename "$plugin"); Depends: $depends"

# Qt packages beyond the linked libraries and the plugin only bloat an install.
for d in "${depends_names[@]}"; do
  [[ $d == *qt* ]] || continue
  wanted=0
  for p in "${needed_pkgs[@]}" "$plugin_pkg"; do [[ $d == "$p" ]] && wanted=1; done
  ((wanted)) || fail "Depends names $d, a Qt package the program neither links nor loads its platform plugin from"
done

match=$(fc-match -f '%{family}\n%{file}\n' "$font_family")
[[ $(sed -n 1p <<<"$match") == "$font_family" ]] ||
  stop "this machine lacks the font $font_family (fc-match gives '$(sed -n 1p <<<"$match")'): run scripts/install-deps.sh"
font_pkg=$(owner "$(sed -n 2p <<<"$match")") || stop "no Debian package holds $(sed -n 2p <<<"$match")"
in_depends "$font_pkg" || fail "Depends lacks $font_pkg, which holds the font $font_family; Depends: $depends"

# --- the desktop entry and the icon ------------------------------------------

desktop=$root/usr/share/applications/$name.desktop
if [[ -f $desktop ]]; then
  verdict=$(desktop-file-validate "$desktop" 2>&1)
  [[ $? == 0 && -z $verdict ]] || fail "desktop-file-validate on $name.desktop:$(echo; echo "$verdict")"
  key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }
  [[ $(key Type) == Application ]] || fail "desktop entry Type is '$(key Type)', not Application"
  [[ $(key Exec) == "$name" ]] || fail "desktop entry Exec is '$(key Exec)', not $name"
  [[ $(key Icon) == "$name" ]] || fail "desktop entry Icon is '$(key Icon)', not $name"
  [[ $(key Terminal) == false ]] || fail "desktop entry Terminal is '$(key Terminal)', not false"
  [[ ";$(key Categories)" == *";Education;"* ]] || fail "desktop entry Categories '$(key Categories)' lack Education"
  entry_name=$(key Name)
else
  fail "the package has no desktop entry /usr/share/applications/$name.desktop"
  entry_name=''
fi

icon=$root/usr/share/icons/hicolor/32x32/apps/$name.png
if [[ -f $icon ]]; then
  kind=$(file -b "$icon")
  [[ $kind == "PNG image data, 32 x 32,"* ]] || fail "the icon is not a 32x32 PNG: $kind"
  differing=$(compare -metric AE "$xpm" "$icon" null: 2>&1)
  [[ $differing == 0 ]] || fail "the icon differs from $(basename "$xpm") in $differing pixels"
else
  fail "the package has no icon /usr/share/icons/hicolor/32x32/apps/$name.png"
fi

# --- the packaged program on an X server -------------------------------------

# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 150); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || stop "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(head -n 1 "$work/display")
mkdir -m 700 "$work/runtime"

# The system's Qt and plugins only, as on a machine that installed the package.
env -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH -u LD_LIBRARY_PATH \
  DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" "$bin" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
quiz_pid=$!
running() { kill -0 "$quiz_pid" 2>/dev/null && [[ $(awk '{print $3}' "/proc/$quiz_pid/stat" 2>/dev/null) != Z ]]; }
window=''
for _ in $(seq 300); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$quiz_pid" 2>/dev/null | head -n 1)
  [[ -n $window ]] || ! running && break
  sleep 0.1
done
if [[ -z $window ]]; then
  running && what="showed no window within 30 s" || what="ended without showing a window"
  fail "the packaged program $what; its stderr:$(echo; tail -n 30 "$work/quiz.stderr")"
else
  title=$(DISPLAY=$display xdotool getwindowname "$window")
  [[ $title == "$entry_name" ]] || fail "the desktop entry's Name '$entry_name' is not the window caption '$title'"
  sleep 2
  running || fail "the packaged program ended within 2 s of showing its window; its stderr:$(echo; tail -n 30 "$work/quiz.stderr")"
fi

if ((problems)); then
  echo "$problems problem(s) with $deb"
  exit 1
fi
echo "PASS: $(basename "$deb"); Depends: $depends"
