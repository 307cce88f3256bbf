#!/usr/bin/env bash
# Builds the Debian package with cpack and checks what a machine installing it
# gets and what a distribution asks of it: lintian's verdict, the files, the
# control fields, a Depends that brings every library the program loads (its
# platform plugin and its font too) and no Qt library it does not, a
# Recommends that brings the Wayland platform plugin, the
# copyright file against LICENSE, the changelog, the manual pages as man
# shows them, the desktop entry and the AppStream metainfo through their
# validators and the catalog a software centre reads, every icon size against the scalable icon and the window icon,
# and the program from the package starting on an X server.
#
# usage: check-package.sh build-dir source-dir version app-id xcb-plugin
#   source-dir  the project's sources (LICENSE, src/desktop/history-quiz.xpm)
#   version     the project's version, which the package must carry
#   app-id      the desktop entry's and the metainfo's name
#   xcb-plugin  the Qt platform plugin the program uses on an X desktop
set -uo pipefail

(($# == 5)) || {
  echo "usage: $0 build-dir source-dir version app-id xcb-plugin" >&2
  exit 2
}
build=$(realpath "$1")
source=$(realpath "$2")
version=$3
app_id=$4
plugin=$5
xpm=$source/src/desktop/history-quiz.xpm

readonly name=history-quiz
# The program puts this family in place of its designed "MS Sans Serif".
readonly font_family='Liberation Sans'
readonly icon_sizes=(16 22 24 32 48 64 128 256)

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

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian desktop-file-validate \
  appstreamcli /usr/libexec/appstreamcli-compose man lexgrog gzip rsvg-convert file readelf ldd fc-match compare identify Xvfb xdotool xprop; do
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

# Mode, owner and path of each member, with the folders that hold them.
dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' | sort >"$work/files"
{
  echo "-rwxr-xr-x root/root ./usr/bin/$name"
  echo "-rw-r--r-- root/root ./usr/share/applications/$app_id.desktop"
  echo "-rw-r--r-- root/root ./usr/share/applications/$app_id.ClassResults.desktop"
  echo "-rw-r--r-- root/root ./usr/share/metainfo/$app_id.metainfo.xml"
  echo "-rw-r--r-- root/root ./usr/share/doc/$name/copyright"
  echo "-rw-r--r-- root/root ./usr/share/doc/$name/changelog.gz"
  echo "-rw-r--r-- root/root ./usr/share/man/man1/$name.1.gz"
  echo "-rw-r--r-- root/root ./usr/share/man/ru/man1/$name.1.gz"
  echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$name.svg"
  for size in "${icon_sizes[@]}"; do
    echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x$size/apps/$name.png"
  done
} >"$work/members"
{
  cat "$work/members"
  awk '{print $3}' "$work/members" | while read -r path; do
    while path=$(dirname "$path") && [[ $path != . ]]; do echo "drwxr-xr-x root/root $path/"; done
  done
} | sort -u >"$work/files.expected"
diff -u "$work/files.expected" "$work/files" >"$work/files.diff" ||
  fail "the package's files differ from the expected list (- expected, + packaged):$(echo; tail -n +3 "$work/files.diff")"

# --- lintian -----------------------------------------------------------------

# Errors and warnings fail; informational tags are shown in the verdict.
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>"$work/lintian.stderr"
lintian_status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian.stderr" >"$work/lintian.errors"
[[ -s $work/lintian.errors ]] && fail "lintian said on stderr:$(echo; cat "$work/lintian.errors")"
grep -E '^[EW]: ' "$work/lintian" >"$work/lintian.bad"
[[ -s $work/lintian.bad ]] && fail "lintian reports errors or warnings:$(echo; cat "$work/lintian.bad")"
((lintian_status == 0)) || fail "lintian ended with status $lintian_status:$(echo; cat "$work/lintian")"
lintian_info=$(sed -n 's/^I: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian" | sort -u | paste -sd ' ')

# --- installed by dpkg on a clean root ---------------------------------------

# An empty root with a database of its own: dpkg unpacks and configures the
# package there (a maintainer script would fail, as the root has no shell),
# and the libraries Depends names come from this machine.
root=$work/root
mkdir -p "$root/var/lib/dpkg/"{info,updates,triggers}
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg-install.log" 2>&1 ||
  stop "dpkg -i on a clean root failed:$(echo; cat "$work/dpkg-install.log")"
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

# A Wayland session without XWayland needs Qt's Wayland platform plugin, which
# the package recommends rather than requires.
wayland_plugin=$(dirname "$plugin")/libqwayland-generic.so
wayland_pkg=$(owner "$wayland_plugin") || stop "no Debian package holds $wayland_plugin: run scripts/install-deps.sh"
recommends=$(field Recommends)
[[ ",${recommends// /}," == *",$wayland_pkg,"* ]] ||
  fail "Recommends lacks $wayland_pkg, which holds the Wayland platform plugin; Recommends: ${recommends:-none}"

match=$(fc-match -f '%{family}\n%{file}\n' "$font_family")
[[ $(sed -n 1p <<<"$match") == "$font_family" ]] ||
  stop "this machine lacks the font $font_family (fc-match gives '$(sed -n 1p <<<"$match")'): run scripts/install-deps.sh"
font_pkg=$(owner "$(sed -n 2p <<<"$match")") || stop "no Debian package holds $(sed -n 2p <<<"$match")"
in_depends "$font_pkg" || fail "Depends lacks $font_pkg, which holds the font $font_family; Depends: $depends"

# --- the desktop entry and the metainfo --------------------------------------

desktop=$root/usr/share/applications/$app_id.desktop
if [[ -f $desktop ]]; then
  verdict=$(desktop-file-validate "$desktop" 2>&1)
  [[ $? == 0 && -z $verdict ]] || fail "desktop-file-validate on $app_id.desktop:$(echo; echo "$verdict")"
  key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }
  [[ $(key Type) == Application ]] || fail "desktop entry Type is '$(key Type)', not Application"
  [[ $(key Exec) == "$name" ]] || fail "desktop entry Exec is '$(key Exec)', not $name"
  [[ $(key Icon) == "$name" ]] || fail "desktop entry Icon is '$(key Icon)', not $name"
  [[ $(key Terminal) == false ]] || fail "desktop entry Terminal is '$(key Terminal)', not false"
  [[ ";$(key Categories)" == *";Education;"* ]] || fail "desktop entry Categories '$(key Categories)' lack Education"
  entry_name=$(key Name)
  entry_wm_class=$(key StartupWMClass)
else
  fail "the package has no desktop entry /usr/share/applications/$app_id.desktop"
  entry_name='' entry_wm_class=''
fi
# The teacher's entry: the same program opening the results folder's table.
results_desktop=$root/usr/share/applications/$app_id.ClassResults.desktop
if [[ -f $results_desktop ]]; then
  verdict=$(desktop-file-validate "$results_desktop" 2>&1)
  [[ $? == 0 && -z $verdict ]] || fail "desktop-file-validate on $app_id.ClassResults.desktop:$(echo; echo "$verdict")"
  results_key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$results_desktop"; }
  [[ $(results_key Name) == 'Результаты класса' ]] || fail "the teacher's entry is named '$(results_key Name)'"
  [[ $(results_key Exec) == "$name --results" ]] || fail "the teacher's entry runs '$(results_key Exec)', not $name --results"
fi

metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream" 2>&1 ||
    fail "appstreamcli validate --no-net on $app_id.metainfo.xml:$(echo; cat "$work/appstream")"
  # The tree as a software centre's indexer sees it: the metainfo with the
  # desktop entry it launches.
  appstreamcli validate-tree --no-net "$root" >"$work/appstream-tree" 2>&1 ||
    fail "appstreamcli validate-tree --no-net on the package's files:$(echo; cat "$work/appstream-tree")"
  # What a distribution's catalog builder makes of the tree, as software
  # centres read it: the component with its icon cached at their sizes.
  appstreamcli compose --no-net --no-color --print-report=full --origin="$name" \
    --result-root="$work/catalog" --hints-dir="$work/catalog-hints" "$root" >"$work/compose" 2>&1 ||
    fail "appstreamcli compose on the package's files failed:$(echo; cat "$work/compose")"
  catalog=$(zcat "$work/catalog/usr/share/swcatalog/xml/$name.xml.gz" 2>/dev/null)
  grep -qF "<id>$app_id</id>" <<<"$catalog" || fail "the composed catalog lacks the component $app_id"
  for size in 64 128; do
    [[ -f $work/catalog/usr/share/swcatalog/icons/$name/${size}x$size/$app_id.png ]] ||
      fail "the composed catalog has no ${size}x$size icon for $app_id"
  done
  appstream_info=$(sed -n 's/^[IP]: [^ ]* \([^ ]*\).*/\1/p' "$work/appstream" | sort -u | paste -sd ' ')
  has() { grep -qF -- "$1" "$metainfo" || fail "the metainfo lacks $1"; }
  has "<id>$app_id</id>"
  has "<launchable type=\"desktop-id\">$app_id.desktop</launchable>"
  has "<name xml:lang=\"ru\">$entry_name</name>"
  has "<metadata_license>CC0-1.0</metadata_license>"
  has "<project_license>MIT</project_license>"
  has "<content_rating type=\"oars-1.1\""
  has "/question-window.png</image>"
  has "/results-window.png</image>"
  release_date=$(sed -n "s/.*<release version=\"$version\" date=\"\([0-9-]*\)\".*/\1/p" "$metainfo")
  [[ -n $release_date ]] || fail "the metainfo has no release $version with its date"
else
  fail "the package has no metainfo /usr/share/metainfo/$app_id.metainfo.xml"
  release_date=''
fi

# --- the licence, the copyright file and the changelog -----------------------

doc=$root/usr/share/doc/$name
copyright=$doc/copyright
if [[ -f $copyright ]]; then
  [[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file does not open with the machine-readable format's Format line"
  bad=$(grep -nvE '^$|^[A-Za-z][A-Za-z0-9-]*:( |$)|^[ 	]' "$copyright")
  [[ -z $bad ]] || fail "the copyright file has lines that are neither a field nor a continuation:$(echo; echo "$bad")"
  # One line a paragraph: its Files, Copyright and License short name, and
  # whether it carries a licence text.
  awk -v RS= -F '\n' '{
      files = copy = lic = ""; text = 0
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^Files:/) files = substr($i, 8)
        else if ($i ~ /^Copyright:/) copy = substr($i, 12)
        else if ($i ~ /^License:/) { lic = substr($i, 10); text = (i < NF && $(i + 1) ~ /^ /) }
      }
      printf "%s|%s|%s|%d\n", files, copy, lic, text
    }' "$copyright" >"$work/copyright.paragraphs"
  grep -qE '^\*\|[^|]*\|Expat\|' "$work/copyright.paragraphs" ||
    fail "the copyright file has no 'Files: *' paragraph under the Expat (MIT) licence"
  while IFS='|' read -r files copy lic text; do
    [[ -z $files ]] && continue
    [[ $copy =~ ^[0-9]{4}(-[0-9]{4})?\ $name$ ]] || fail "Files: $files has Copyright '$copy', not 'YEAR $name'"
    [[ -n $lic ]] || fail "Files: $files has no License"
    ((text)) || awk -F '|' -v l="$lic" '$1 == "" && $3 == l && $4' "$work/copyright.paragraphs" | grep -q . ||
      fail "Files: $files names the licence '$lic', whose text the copyright file lacks"
  done <"$work/copyright.paragraphs"
  # The Expat text, unfolded, must be LICENSE's permission notice word for word.
  awk '/^License: Expat$/ {on = 1; next} on && /^ / {print; next} {on = 0}' "$copyright" |
    sed 's/^ //; s/^\.$//' >"$work/expat"
  sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" >"$work/license.notice"
  diff -u "$work/license.notice" "$work/expat" >"$work/expat.diff" ||
    fail "the copyright file's Expat text differs from LICENSE (- LICENSE, + copyright):$(echo; tail -n +3 "$work/expat.diff")"
  grep -qxE "Copyright \(c\) [0-9]{4}(-[0-9]{4})? $name" "$source/LICENSE" ||
    fail "LICENSE does not name $name as the copyright holder"
else
  fail "the package has no copyright file /usr/share/doc/$name/copyright"
fi

changelog=$doc/changelog.gz
if [[ -f $changelog ]] && gzip -t "$changelog" 2>/dev/null; then
  zcat "$changelog" >"$work/changelog"
  cl() { dpkg-parsechangelog -l "$work/changelog" -S "$1" 2>>"$work/changelog.errors"; }
  [[ $(cl Source) == "$name" ]] || fail "the changelog is for '$(cl Source)', not $name"
  [[ $(cl Version) == "$version" ]] || fail "the changelog's latest entry is version '$(cl Version)', not $version"
  [[ $(cl Maintainer) == "$(field Maintainer)" ]] ||
    fail "the changelog's latest entry is signed by '$(cl Maintainer)', the package's Maintainer is '$(field Maintainer)'"
  changelog_day=$(date -u -d "$(cl Date)" +%F 2>/dev/null)
  [[ -n $release_date && $changelog_day == "$release_date" ]] ||
    fail "the changelog dates $version on '$changelog_day', the metainfo on '$release_date'"
else
  fail "the package has no gzipped changelog /usr/share/doc/$name/changelog.gz"
fi

# --- the manual pages ---------------------------------------------------------

# Each page as man shows it in a UTF-8 terminal, with the sections a reader
# looks for, found where man looks for the language.
check_manpage() {
  local lang=$1 page=$2 sections=$3 shown warnings s
  if [[ ! -f $page ]] || ! gzip -t "$page" 2>/dev/null; then
    fail "the package has no gzipped manual page ${page#"$root"}"
    return
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings on ${page#"$root"}:$(echo; echo "$warnings")"
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -bx)
  [[ $(head -n 1 <<<"$shown") == HISTORY-QUIZ\(1\)*HISTORY-QUIZ\(1\) ]] ||
    fail "${page#"$root"} is not headed HISTORY-QUIZ(1): '$(head -n 1 <<<"$shown")'"
  [[ $(tail -n 1 <<<"$shown") == "$name $version "* ]] ||
    fail "${page#"$root"} is not for $name $version: '$(tail -n 1 <<<"$shown")'"
  for s in $sections; do
    grep -qx "$s" <<<"$shown" || fail "${page#"$root"} has no section $s"
  done
  [[ $(lexgrog "$page" 2>&1) == *": \"$name - "* ]] ||
    fail "the whatis line of ${page#"$root"} is not '$name - ...': $(lexgrog "$page" 2>&1)"
  [[ $(MANPATH=$root/usr/share/man man -L "$lang" -w "$name" 2>&1) == "$page" ]] ||
    fail "man -L $lang finds $(MANPATH=$root/usr/share/man man -L "$lang" -w "$name" 2>&1), not ${page#"$root"}"
}
check_manpage C "$root/usr/share/man/man1/$name.1.gz" "NAME SYNOPSIS DESCRIPTION OPTIONS KEYS LIMITS FILES"
check_manpage ru "$root/usr/share/man/ru/man1/$name.1.gz" "ИМЯ СИНТАКСИС ОПИСАНИЕ ПАРАМЕТРЫ КЛАВИШИ ОГРАНИЧЕНИЯ ФАЙЛЫ"

# --- the icons -----------------------------------------------------------------

# Each size must be the scalable icon drawn at that size (as librsvg, the
# desktops' own renderer, draws it), not a smaller one blown up; and the
# program's compiled-in window icon must show the same picture. Qt's and
# librsvg's renderings differ by about 0.014 (normalized RMSE); a 32-pixel
# icon blown up to 256 differs from the true drawing by 0.038 or more.
readonly same_drawing=0.02 same_design=0.08
svg=$root/usr/share/icons/hicolor/scalable/apps/$name.svg
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a != "" && a < b)}'; }
if [[ -f $svg ]]; then
  for size in "${icon_sizes[@]}"; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$name.png
    [[ -f $icon ]] || {
      fail "the package has no ${size}x$size icon"
      continue
    }
    kind=$(identify -format '%m %w %h' "$icon" 2>&1)
    [[ $kind == "PNG $size $size" ]] || fail "the ${size}x$size icon is '$kind', not a ${size}x$size PNG"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/icon-$size.png" || {
      fail "rsvg-convert cannot draw $name.svg at $size"
      continue
    }
    d=$(rmse "$icon" "$work/icon-$size.png")
    below "$d" "$same_drawing" ||
      fail "the ${size}x$size icon is not $name.svg drawn at that size: RMSE $d, over $same_drawing"
  done
  d=$(rmse "$xpm" "$work/icon-32.png")
  below "$d" "$same_design" ||
    fail "the window icon $(basename "$xpm") and $name.svg at 32 pixels differ: RMSE $d, over $same_design"
else
  fail "the package has no scalable icon /usr/share/icons/hicolor/scalable/apps/$name.svg"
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
  # On X a desktop finds the menu entry of a window by its class, as the
  # entry's name differs from the program's.
  wm_class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
  [[ -n $wm_class && $wm_class == "$entry_wm_class" ]] ||
    fail "the window's class '$wm_class' is not the desktop entry's StartupWMClass '$entry_wm_class'"
  sleep 2
  running || fail "the packaged program ended within 2 s of showing its window; its stderr:$(echo; tail -n 30 "$work/quiz.stderr")"
fi

if ((problems)); then
  echo "$problems problem(s) with $deb"
  exit 1
fi
echo "PASS: $(basename "$deb"); Depends: $depends; Recommends: $recommends"
echo "lintian: no error, no warning; informational tags: ${lintian_info:-none}"
echo "appstreamcli validate: passed; its notes: ${appstream_info:-none}"
