#!/usr/bin/env bash
# The Windows program as a school gets it, under Wine on a private X server,
# in a Wine prefix of its own: the installer run silently over an older copy,
# which it uninstalls first, then again over a changed copy, which it repairs
# in place; its files, Start-menu shortcut and entry in the installed programs,
# value by value; the whole quiz by keys only; the silent removal by the
# command the entry names, which must leave nothing behind; and the portable
# copy started once from a "stick", with Tahoma installed.
#
# usage: run-wine-e2e.sh history-quiz-1.0.0-setup.exe history-quiz-1.0.0-windows-x64.zip screenshot-dir
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/xserver.sh"

(($# == 3)) || {
  echo "usage: $0 setup.exe portable.zip screenshot-dir" >&2
  exit 2
}
setup=$(realpath "$1")
zip=$(realpath "$2")
out=$3
mkdir -p "$out"
out=$(realpath "$out")
bank=$(realpath "$here/../../src/core/bank.cpp")
[[ -f $setup ]] || { echo "FAIL: no installer $1"; exit 1; }
[[ -f $zip ]] || { echo "FAIL: no portable copy $2"; exit 1; }

readonly quiz_title='Тестирование по дисциплине "История" №1'
readonly results_title='Список неправильно отвеченных вопросов'
readonly shortcut_name='Тестирование по дисциплине «История» №1.lnk'
readonly install_dir='C:\Program Files\history-quiz'
readonly program="$install_dir\\history-quiz.exe"
readonly uninstaller="$install_dir\\uninstall.exe"
readonly uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\history-quiz'
readonly portable_dir=history-quiz-1.0.0-windows-x64
readonly version=1.0.0
readonly outer_w=501 outer_h=387 outer_x=260 outer_y=176
# Qt takes Windows 10's invisible resize borders (left, right, bottom) off
# the frame it places: Windows then shows the designed frame. Wine draws them,
# SM_CXSIZEFRAME + SM_CXPADDEDBORDER wide, 4 px at 96 dpi.
readonly resize_border=4

# Debian's wine64 has no /usr/bin/wine; its loader and server live here.
readonly wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d /tmp/hq-wine-e2e.XXXXXX)
# Everything Wine writes stays in the work folder: the prefix, and the home
# folder its shell folders link to. No menu entries on the host
# (winemenubuilder), no offer to install Mono or Gecko.
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
# Wine keeps the QT_ variables of Linux from its programs; WINEQT_X reaches
# them as QT_X. An offscreen platform is not for this program.
unset WINEQT_QPA_PLATFORM
mkdir -p "$HOME"

xvfb_pid='' quiz_pid='' display='' prefix_up=''
# Every process of the run, Wine's server and programs among them, carries
# this in its environment; the clean-up ends exactly those.
export HQ_WINE_RUN=$work

cleanup() {
  trap - EXIT
  disown -a # their ends are no news
  # Wine's own way first: every process of the private prefix, then its server.
  if [[ -n $prefix_up ]]; then
    "$wineserver" -k 2>/dev/null
    timeout 30 "$wineserver" -w 2>/dev/null
  fi
  end_tagged "HQ_WINE_RUN=$work"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM HUP

fail() {
  echo "FAIL: $*"
  if [[ -n $display ]]; then
    DISPLAY=$display import -window root "$out/failure.png" 2>/dev/null &&
      echo "screen at the failure: $out/failure.png"
  fi
  if [[ -s $work/quiz.stderr ]]; then
    echo "--- program's stderr (fonts log left out) ---"
    grep -v '^qt\.qpa\.fonts' "$work/quiz.stderr" | tail -n 60
    echo "------------------------"
  fi
  exit 1
}

started=$SECONDS
step() { printf -- '-- [%3ds] %s\n' $((SECONDS - started)) "$*"; }

# A Windows path's place on the Linux side, and a Linux path's name in Windows.
unix_path() { "$wine" winepath -u "$1" 2>/dev/null; }
windows_path() { "$wine" winepath -w "$1" 2>/dev/null; }

# wait_gone SECONDS: waits until every process of the prefix has ended (the
# server ends with the last of them), so that the registry is on disk.
wait_gone() { timeout "$1" "$wineserver" -w; }

# --- the shortcut's target -------------------------------------------------

# le FILE OFFSET BYTES: the little-endian unsigned number there.
le() { od -An -t "u$3" -j "$2" -N "$3" "$1" | tr -d ' '; }
# cstr FILE OFFSET: the NUL-terminated 8-bit string there.
cstr() { tail -c +$(($2 + 1)) "$1" | tr '\0' '\n' | head -n 1; }
# lnk_target FILE: the target a shell link (.lnk) names: its LinkInfo's local
# base path and common path suffix. Fails on anything else.
lnk_target() {
  local f=$1 flags off
  [[ $(le "$f" 0 4) == 76 ]] || return 1 # the header's size
  flags=$(le "$f" 20 4)
  off=76
  ((flags & 1)) && off=$((off + 2 + $(le "$f" "$off" 2))) # skip the ID list
  ((flags & 2)) || return 1                                # no LinkInfo
  ((($(le "$f" $((off + 8)) 4) & 1) == 1)) || return 1     # not on a local volume
  echo "$(cstr "$f" $((off + $(le "$f" $((off + 16)) 4))))$(cstr "$f" $((off + $(le "$f" $((off + 24)) 4))))"
}

# --- the X server and the prefix ---------------------------------------------

start_xvfb "$work/xvfb.log" || fail "could not start Xvfb on any display from :71 to :199"
step "Xvfb on $display"

prefix_up=1
timeout 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -5 "$work/wineboot.log")"
# Wine places, activates and closes the windows itself, as Windows does, with
# no window manager: a window manager's own choice of the window to focus
# when one closes is not Windows'. Wine draws the Windows frame, so the X
# window is the whole Windows window. A caret that does not blink (Windows'
# own setting) lets two shots of a window agree.
cat >"$work/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="N"
"Managed"="N"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"CursorBlinkRate"="-1"
REG
"$wine" reg import "$(windows_path "$work/settings.reg")" >/dev/null 2>&1 || fail "cannot import Wine's settings"
drive_c=$WINEPREFIX/drive_c
[[ -d $drive_c ]] || fail "wineboot made no drive C: in $WINEPREFIX"
# Debian's Wine shows its programs none of its own fonts. Wine's frame draws
# its buttons with Marlett, so that one goes where Windows keeps it; the text
# fonts stay as they are, and the program's own choice of face is checked.
fonts=$(unix_path 'C:\windows\Fonts')
[[ -d $fonts && -f /usr/share/wine/fonts/marlett.ttf ]] || fail "no C:\windows\Fonts or no Wine's Marlett (fonts-wine)"
cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
step "fresh Wine prefix $WINEPREFIX ($("$wine" --version 2>/dev/null))"

# The portable copy goes on a "USB stick", drive E:, now: the installed files
# are checked against it.
mkdir -p "$work/stick"
unzip -q "$zip" -d "$work/stick" || fail "cannot unzip $zip"
ln -sfn "$work/stick" "$WINEPREFIX/dosdevices/e:" || fail "cannot make drive E:"
portable=$work/stick/$portable_dir
[[ -f $portable/history-quiz.exe ]] || fail "$zip holds no $portable_dir/history-quiz.exe: $(ls "$work/stick")"

# What drive C: holds before the installer, to compare with after the
# uninstaller. The users' Temp folders are left out: an NSIS uninstaller runs
# from a copy there that Windows deletes at the next boot.
snapshot() { (cd "$drive_c" && find . -path './users/*/Temp' -prune -o -print | sort); }
snapshot >"$work/before.txt"

# --- the installer ------------------------------------------------------------

# install_silently SETUP
install_silently() {
  timeout 300 "$wine" "$1" /S >"$work/setup.log" 2>&1
  status=$?
  ((status == 0)) || fail "the silent installer $(basename "$1") ended with status $status: $(tail -5 "$work/setup.log")"
}
prog_dir=$(unix_path "$install_dir")

# An older copy first, built here from the installer's own script with a file
# more, which only that copy's uninstaller removes: the installer must run it
# before installing over the copy, or the file stays. Packed fast: it is
# thrown away.
nsi=$(dirname "$setup")/installer.nsi
older_setup=$work/history-quiz-older-setup.exe
[[ -f $nsi ]] || fail "no $nsi beside the installer to build an older copy from"
makensis -V1 -WX -INPUTCHARSET UTF8 '-X!pragma warning disable 8020' '-XSetCompressor /FINAL zlib' \
  "-DHQ_OLDER_COPY=$older_setup" "$nsi" >"$work/makensis.log" 2>&1 ||
  fail "cannot build an older copy from $nsi: $(tail -5 "$work/makensis.log")"
step "installing an older copy, built from $(basename "$nsi") with retired.txt: $(basename "$older_setup") /S"
install_silently "$older_setup"
[[ -f $prog_dir/retired.txt && -f $prog_dir/uninstall.exe ]] ||
  fail "the older copy put no retired.txt and uninstall.exe into $install_dir: $(ls "$prog_dir" 2>&1)"
step "installing over it: $(basename "$setup") /S"
install_silently "$setup"
[[ ! -e $prog_dir/retired.txt ]] ||
  fail "the older copy's retired.txt is still in $install_dir: its uninstaller did not run before the installer"
# Installed over a changed copy of the same version, it repairs that copy in
# place: the changed program is replaced, and one copy stays.
[[ -f $prog_dir/history-quiz.exe ]] || fail "no history-quiz.exe in $install_dir: $(ls "$prog_dir" 2>&1)"
echo 'a changed copy' >"$prog_dir/history-quiz.exe"
step "installing again over a changed copy: $(basename "$setup") /S"
install_silently "$setup"
[[ -f $prog_dir/history-quiz.exe && -f $prog_dir/uninstall.exe ]] ||
  fail "no history-quiz.exe and uninstall.exe in $install_dir: $(ls "$prog_dir" 2>&1)"
# The installed program is the portable copy's, file for file.
diff -r -x uninstall.exe "$portable" "$prog_dir" >"$work/diff.txt" ||
  fail "the installed files differ from the portable copy's: $(head -20 "$work/diff.txt")"
step "installed $(find "$prog_dir" -type f | wc -l) files into $install_dir, the same as the portable copy's and uninstall.exe"

# The Start menu of all users, where Windows keeps it, and the shortcut there.
cat >"$work/folders.js" <<'JS'
WScript.Echo(WScript.CreateObject("WScript.Shell").SpecialFolders("AllUsersPrograms"));
JS
programs_win=$("$wine" cscript //nologo "$(windows_path "$work/folders.js")" | tr -d '\r')
[[ -n $programs_win ]] || fail "Windows names no Start-menu folder for all users"
programs=$(unix_path "$programs_win")
lnk=$programs/$shortcut_name
[[ -f $lnk ]] || fail "no shortcut «$shortcut_name» in $programs_win: $(ls "$programs")"
target=$(lnk_target "$lnk") || fail "cannot read the target of $lnk: $(od -c "$lnk" | head -5)"
[[ ${target,,} == "${program,,}" ]] || fail "the shortcut points at «$target», not at «$program»"
step "Start-menu shortcut «$shortcut_name» in $programs_win -> $target"

# The entry in Windows' list of installed programs, in the 64-bit view.
key_values() {
  "$wine" reg export "$uninstall_key" "$(windows_path "$work/key.reg")" /reg:64 /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r'
}
key=$(key_values) || fail "no uninstall key $uninstall_key"
value() { sed -n "s/^\"$1\"=//p" <<<"$key"; }
# A string as reg export writes it: quoted, its \ and " escaped.
reg_string() {
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}
reg_dword() { printf 'dword:%08x' "$1"; }
# Every value the entry carries, and no other; EstimatedSize is checked
# against the installed folder below.
declare -A entry=(
  [DisplayName]=$(reg_string "$quiz_title")
  [DisplayVersion]=$(reg_string "$version")
  [Publisher]=$(reg_string history-quiz)
  [DisplayIcon]=$(reg_string "\"$program\",0")
  [InstallLocation]=$(reg_string "$install_dir")
  [UninstallString]=$(reg_string "\"$uninstaller\"")
  [QuietUninstallString]=$(reg_string "\"$uninstaller\" /S")
  [VersionMajor]=$(reg_dword "${version%%.*}")
  [VersionMinor]=$(reg_dword "$(cut -d. -f2 <<<"$version")")
  [NoModify]=$(reg_dword 1)
  [NoRepair]=$(reg_dword 1)
  [EstimatedSize]=''
)
names=$(sed -n 's/^"\([^"]*\)"=.*/\1/p' <<<"$key" | sort | paste -sd ' ')
expected_names=$(printf '%s\n' "${!entry[@]}" | sort | paste -sd ' ')
[[ $names == "$expected_names" ]] || fail "the uninstall key holds the values «$names», not «$expected_names»"
for v in "${!entry[@]}"; do
  [[ -z ${entry[$v]} || $(value "$v") == "${entry[$v]}" ]] || fail "the uninstall key's $v is $(value "$v"), not ${entry[$v]}"
done
# EstimatedSize is in KiB: the installed folder's size, give or take a tenth.
size_kib=$((16#$(value EstimatedSize | sed 's/^dword://') ))
real_kib=$(du -sk --apparent-size "$prog_dir" | cut -f1)
((size_kib * 10 >= real_kib * 9 && size_kib * 10 <= real_kib * 11)) ||
  fail "EstimatedSize is $size_kib KiB, the installed folder $real_kib KiB"
step "uninstall key: DisplayName $(value DisplayName), version $(value DisplayVersion), publisher $(value Publisher), $size_kib KiB (folder $real_kib KiB), quietly removed by $(value QuietUninstallString); the ${#entry[@]} values it must carry and no other"

# --- helpers on windows ----------------------------------------------------

find_visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
# wait_window SECONDS REGEX: prints the id of the first visible window so named.
wait_window() {
  local id
  id=$(timeout "$1" xdotool search --sync --onlyvisible --name "$2" 2>/dev/null | head -n 1)
  [[ -n $id ]] && echo "$id"
}
# is_active WID: Wine draws the active window's caption blue, the others'
# grey; a point right of the title and left of the caption's buttons.
is_active() {
  local r g b
  geometry "$1" || return 1
  read -r r g b < <(import -window root -crop "1x1+$((x + w - 80))+$((y + 12))" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p')
  ((${b:-0} > 150 && ${r:-255} < 120))
}
# keys_to WID: with no window manager, X sends the keys to the window that
# has X's focus, which Wine does not move itself: the keys go to the window
# Wine shows active, as Windows sends them there.
keys_to() { xdotool windowfocus "$1"; }
no_window() { [[ -z $(find_visible "$1") ]]; }
results_absent() { no_window "^${results_title}\$"; }
quiz_running() { [[ -e /proc/$quiz_pid && $(awk '{print $3}' "/proc/$quiz_pid/stat" 2>/dev/null) != Z ]]; }
quiz_ended() { ! quiz_running; }

# geometry WID: sets x y w h, the window's place and size on the screen; with
# Wine's own frame that is the Windows window, frame included.
geometry() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
}
has_designed_size() { geometry "$1" && ((w == outer_w + 2 * resize_border && h == outer_h + resize_border)); }
shoot() { geometry "$1" && import -window root -crop "${w}x${h}+$x+$y" +repage "$2"; }
same_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | grep -qx '0'; }
# settled WID FILE: two shots a moment apart agree, and FILE is the last.
settled() { shoot "$1" "$work/a.png" && sleep 0.3 && shoot "$1" "$work/b.png" && same_pixels "$work/a.png" "$work/b.png" && cp "$work/b.png" "$2"; }

clipboard() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
# copy_box TEXT WHERE: Ctrl+C in a message box copies its title, text and
# buttons (Qt does so on Windows, as Windows' own boxes do); waits for them.
box_copied() { [[ $(clipboard) == "$1" ]]; }
copy_box() {
  local expected
  expected=$(printf -- '---------------------------\nWarning\n---------------------------\n%s\n---------------------------\nOK   \n---------------------------' "$1")
  xdotool key ctrl+c
  poll 10 box_copied "$expected" || fail "$2: the box's text is «$(clipboard)», not «$expected»"
}

# expect_quiz_active WHERE: the quiz's window must be the active one.
expect_quiz_active() {
  if poll 10 is_active "$quiz"; then
    keys_to "$quiz"
    return
  fi
  results_absent || fail "$1: the results window is already shown"
  no_window '^Warning$' || fail "$1: a \"Warning\" box is open: an answer was not accepted (a key lost?)"
  fail "$1: the question window is not active"
}

# empty_accept WHERE [copy]: Enter with nothing ticked brings up the warning,
# closed by Return; the question stays. Since the program handles keys in
# order, the warning also shows that every earlier key has been handled.
empty_accept() {
  expect_quiz_active "$1"
  xdotool key Return
  local warn
  warn=$(wait_window 20 '^Warning$') || fail "$1: no \"Warning\" box after accepting an empty answer"
  poll 10 is_active "$warn" || fail "$1: the \"Warning\" box did not get the focus"
  keys_to "$warn"
  [[ ${2:-} == copy ]] && copy_box 'Ответ не выбран' "$1" && font_mark "the «Ответ не выбран» box"
  xdotool key Return
  poll 20 no_window '^Warning$' || fail "$1: Return did not close the \"Warning\" box"
  expect_quiz_active "$1, after the \"Warning\" box"
}

# end_by_alt_f4 WHAT: Alt+F4 on the active window must end the program, with
# status 0.
end_by_alt_f4() {
  xdotool key alt+F4
  poll 30 quiz_ended || fail "$1 did not end within 30 s of Alt+F4"
  wait "$quiz_pid"
  status=$?
  quiz_pid=''
  ((status == 0)) || fail "$1 ended with status $status after Alt+F4"
}

# --- the installed program: the whole quiz by keys -----------------------------

# faces_in FROM TO: the faces of the font engines Qt logged in those lines of
# the program's stderr (Windows ends them with CR LF).
faces_in() {
  tr -d '\r' <"$work/quiz.stderr" |
    sed -n "$(($1 + 1)),$2{s/^qt\.qpa\.fonts: QWindowsFontEngine \"\(.*\)\" -\{0,1\}[0-9]*\$/\1/p}" | sort -u
}
font_marks=()
font_mark() { font_marks+=("$1=$(wc -l <"$work/quiz.stderr")"); }

# Qt's own log of the font engines it creates tells which faces it draws with.
step "starting $target"
WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_LOGGING_RULES='qt.qpa.fonts.debug=true' \
  "$wine" "$target" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
quiz_pid=$!

quiz=$(wait_window 120 "^${quiz_title}\$") || fail "no window named «$quiz_title» within 120 s"
poll 20 has_designed_size "$quiz" ||
  fail "the question window is ${w}x${h}, not ${outer_w}x${outer_h} and its invisible borders: $((outer_w + 2 * resize_border))x$((outer_h + resize_border))"
at_designed_place() { geometry "$quiz" && ((x + resize_border == outer_x && y == outer_y)); }
poll 10 at_designed_place || fail "the question window's visible frame is at $((x + resize_border)),$y, not $outer_x,$outer_y"
step "question window «$quiz_title»: ${outer_w}x${outer_h} at $outer_x,$outer_y as Windows 10 shows it (${w}x${h} at $x,$y with the invisible borders)"
expect_quiz_active "start"
poll 20 settled "$quiz" "$out/question-window.png" || fail "the question window keeps changing"
font_mark "the question window"
step "saved $out/question-window.png"

# The answers, keys only, in a fixed mix; with the bank's right options they
# make the score and the list to expect (a digit toggles its box if the
# question shows it; Tab goes from the question to box 1).
declare -A keys=([7]='1 2' [3]='1 2 3 4 5' [9]='2 1 2' [5]='Tab space' [0]='2')
answer_keys() { echo "${keys[$(($1 % 10))]:-1}"; }
# The bank's rows: the number of options and the right ones, in order.
mapfile -t rows < <(sed -n 's/^ *{\([2-5]\), {\([1-5, ]*\)},\( ".*\)\{0,1\}$/\1 \2/p' "$bank" | tr -d ',')
((${#rows[@]} == 50)) || fail "read ${#rows[@]} questions' options from $bank, not 50"
expected_got=0 expected_missed=()
for q in $(seq 1 50); do
  read -r count right <<<"${rows[q - 1]}"
  declare -A ticked=()
  for k in $(answer_keys "$q"); do
    [[ $k == space ]] && k=1
    [[ $k == Tab ]] && continue
    ((k <= count)) && { [[ -n ${ticked[$k]:-} ]] && unset "ticked[$k]" || ticked[$k]=1; }
  done
  for r in $right; do
    if [[ -n ${ticked[$r]:-} ]]; then
      expected_got=$((expected_got + 1))
    else
      expected_missed+=("$q")
    fi
  done
  unset ticked
done
expected_total=$((expected_got + ${#expected_missed[@]}))
expected_percent=$(awk -v g="$expected_got" -v t="$expected_total" 'BEGIN { printf "%.0f", 100 * g / t }')

answer() {
  expect_quiz_active "question $1"
  # shellcheck disable=SC2046
  xdotool key $(answer_keys "$1") Return
}

empty_accept "question 1" copy
step "an empty answer to question 1: «Ответ не выбран», closed by Return"
for q in $(seq 1 25); do answer "$q"; done
empty_accept "after 25 answers"
results_absent || fail "results window after 25 answers"
for q in $(seq 26 49); do answer "$q"; done
empty_accept "after 49 answers"
results_absent || fail "results window after only 49 answers"
step "49 answers taken, no results window yet"

answer 50
results=$(wait_window 30 "^${results_title}\$") || fail "no results window within 30 s of the 50th answer"
score=$(wait_window 20 '^Warning$') || fail "no score box over the results window"
poll 10 is_active "$score" || fail "the score box did not get the focus"
keys_to "$score"
copy_box "$(printf 'Правильных ответов: %s\n%s%%' "$expected_got" "$expected_percent")" "the score box"
font_mark "the results window and the score box"
step "score box: Правильных ответов: $expected_got / $expected_percent% (of $expected_total right options), as the answers given make it"
import -window root "$out/results-with-score.png"

xdotool key Return
poll 20 no_window '^Warning$' || fail "Return did not close the score box"
poll 10 is_active "$results" || fail "the results window is not active after the score box"
keys_to "$results"
# Centred on the screen, frame included, within a frame's width.
geometry "$results"
read -r sw sh < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
dx=$((2 * x + w - sw)) dy=$((2 * y + h - sh))
((dx * dx <= 40 * 40 && dy * dy <= 40 * 40)) || fail "the results window (${w}x${h} at $x,$y) is not centred on the ${sw}x${sh} screen"
poll 20 settled "$results" "$out/results-window.png" || fail "the results window keeps changing"
step "results window «$results_title»: ${w}x${h} at $x,$y; saved $out/results-window.png"

# The list, selected and copied from the keyboard: one line for each right
# option missed.
xdotool key ctrl+a ctrl+c
list_copied() { [[ $(clipboard | grep -c '^№') == "${#expected_missed[@]}" ]]; }
poll 10 list_copied || fail "the results list has $(clipboard | grep -c '^№') lines, not ${#expected_missed[@]}"
listed=$(clipboard | sed -n 's/^№\([0-9]*\) .*/\1/p' | paste -sd ' ')
[[ $listed == "${expected_missed[*]}" ]] || fail "the results list names questions $listed, not ${expected_missed[*]}"
step "results list: ${#expected_missed[@]} lines, the missed right options of questions ${expected_missed[*]:0:5} ..."

end_by_alt_f4 "the program, on the results window,"
step "Alt+F4 on the results window: the program ended with status 0"

# Every face Qt made a font engine for: the text of any window or box is
# drawn with one of them. Qt makes one when a text needs a font it has none
# for, so the marks tell which window or box asked for each.
faces=$(faces_in 0 '$')
[[ -n $faces ]] || fail "Qt logged no font engine (is its GDI font database in use?)"
from=0 by_window=''
for m in "${font_marks[@]}"; do
  new=$(faces_in "$from" "${m##*=}" | paste -sd ',' | sed 's/,/, /g')
  by_window+="${m%=*}: ${new:-none new}; "
  from=${m##*=}
done
readonly sans='^(ms sans serif|microsoft sans serif|ms shell dlg|ms shell dlg 2|tahoma|liberation sans|arial|dejavu sans|segoe ui|verdana)$'
others=$(grep -Eiv "$sans" <<<"$faces" | paste -sd ',')
[[ -z $others ]] || fail "Qt drew with faces that are not the known sans ones: $others (engines made for ${by_window%; })"
step "faces of the font engines Qt made for ${by_window%; }"

# --- the silent uninstall -------------------------------------------------------

# As an administrator's script removes it: the command the entry names for a
# silent removal, run as Windows runs a command line, waited for.
cat >"$work/remove.js" <<JS
var shell = WScript.CreateObject("WScript.Shell");
var command = shell.RegRead("${uninstall_key//\\/\\\\}\\\\QuietUninstallString");
WScript.Echo(command);
WScript.Quit(shell.Run(command, 0, true));
JS
step "uninstalling by the entry's QuietUninstallString, $(value QuietUninstallString)"
timeout 300 "$wine" cscript //nologo "$(windows_path "$work/remove.js")" >"$work/uninstall.log" 2>&1
status=$?
((status == 0)) || fail "the silent removal by the entry's command ended with status $status: $(tail -5 "$work/uninstall.log")"
# It goes on in a copy of itself in Temp; all Wine processes ending is its end.
wait_gone 300 || fail "Wine's processes did not end within 300 s of the uninstaller"
[[ ! -e $prog_dir ]] || fail "$install_dir is still there: $(find "$prog_dir" | head)"
[[ ! -e $lnk ]] || fail "the shortcut is still there"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/left.txt" ||
  fail "drive C: differs from before the installer: $(head -20 "$work/left.txt")"
key_values >/dev/null && fail "the uninstall key is still there"
# The registry as the server saved it when the last process ended.
grep -i 'history-quiz' "$WINEPREFIX"/system.reg "$WINEPREFIX"/user.reg >"$work/left.txt" &&
  fail "the registry still names history-quiz: $(head -5 "$work/left.txt")"
step "uninstalled: no file, shortcut or registry entry left (drive C: as before the installer)"

# --- the portable copy -----------------------------------------------------------

(cd "$work/stick" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s) >"$work/stick-before.txt"
# Windows has Tahoma, which stands in for «MS Sans Serif» before Liberation
# Sans: with Wine's own Tahoma installed, the copy is drawn in a stand-in other
# than the last (and Wine's «MS Shell Dlg» is Tahoma then too).
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/" || fail "no Wine's Tahoma (fonts-wine)"
step "starting the portable copy E:\\$portable_dir\\history-quiz.exe, Tahoma installed"
WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_LOGGING_RULES='qt.qpa.fonts.debug=true' \
  "$wine" "E:\\$portable_dir\\history-quiz.exe" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
quiz_pid=$!
quiz=$(wait_window 120 "^${quiz_title}\$") || fail "the portable copy showed no window «$quiz_title» within 120 s"
poll 20 has_designed_size "$quiz" || fail "the portable copy's question window is ${w}x${h}, not the installed one's"
expect_quiz_active "the portable copy"
poll 20 settled "$quiz" "$out/portable-question-window.png" || fail "the portable copy's window keeps changing"
end_by_alt_f4 "the portable copy"
# The question window's face: the first stand-in there is, not the last.
faces=$(faces_in 0 '$')
grep -qx Tahoma <<<"$faces" || fail "with Tahoma installed Qt made no font engine for it, only: $(paste -sd ',' <<<"$faces")"
others=$(grep -Eiv "$sans" <<<"$faces" | paste -sd ',')
[[ -z $others ]] || fail "with Tahoma installed Qt drew with faces that are not the known sans ones: $others"
(cd "$work/stick" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s) >"$work/stick-after.txt"
diff "$work/stick-before.txt" "$work/stick-after.txt" >"$work/stick-diff.txt" ||
  fail "the portable copy wrote to its stick: $(head "$work/stick-diff.txt")"
step "portable copy: question window ${w}x${h} in $(paste -sd ',' <<<"$faces" | sed 's/,/, /g'), Alt+F4, status 0, nothing written to the stick"

echo "PASS: installed over an older copy and over a changed one, shortcut and every value of the uninstall entry, 50 answers by keys, score and results list, exit status 0, sans faces, removed by the entry's silent command without a trace, portable copy started in Tahoma ($((SECONDS - started)) s)"
