#!/usr/bin/env bash
# The real program with the administrator's results setting, on a private X
# server with openbox, its setting file at the fixed system path inside a
# mount namespace of the script's own (no environment variable reaches it):
#   absent: no file, but a student's own in every place Qt would look for
#     one (XDG_CONFIG_HOME, XDG_CONFIG_DIRS); the whole quiz under strace,
#     which shows nothing written anywhere, and no name asked;
#   saved: the name asked and typed, the record in the folder with that name;
#   fault: a folder that is not there; the run goes on, the results window
#     tells it (its screenshot kept), nothing created.
# usage: run-e2e-results.sh path/to/history-quiz path/to/record-writer screenshot-dir
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"
source "$(dirname "${BASH_SOURCE[0]}")/setting.sh"
(($# == 3)) || { echo "usage: $0 path/to/history-quiz path/to/record-writer screenshot-dir" >&2; exit 2; }
bin=$(realpath "$1")
writer=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3")
setting_namespace "$0" "$@"

readonly quiz_title='Тестирование по дисциплине "История" №1'
readonly results_title='Список неправильно отвеченных вопросов'
readonly conf=$quiz_setting_file
work=$(mktemp -d /tmp/hq-e2e-results.XXXXXX)
chmod 755 "$work"
xvfb_pid='' wm_pid='' quiz_pid='' display=''
cleanup() {
  local pid
  for pid in "$quiz_pid" "$wm_pid" "$xvfb_pid"; do [[ -n $pid ]] && kill "$pid" 2>/dev/null; done
  for pid in "$quiz_pid" "$wm_pid" "$xvfb_pid"; do [[ -n $pid ]] && wait "$pid" 2>/dev/null; done
  umount /etc/xdg "$work/xdg" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -n $display ]] && import -display "$display" -window root "$out/failure.png" 2>/dev/null &&
    echo "screen at the failure: $out/failure.png"
  [[ -s $work/quiz.stderr ]] && tail -n 50 "$work/quiz.stderr"
  exit 1
}
step() { echo "-- $*"; }

private_xdg "$work" || fail "no private /etc/xdg"

start_xvfb "$work/xvfb.log" || fail "could not start Xvfb"
mkdir -p "$work/home/.config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 15 wm_up || fail "openbox did not start"
quiz_running() { [[ -e /proc/$quiz_pid && $(awk '{print $3}' "/proc/$quiz_pid/stat" 2>/dev/null) != Z ]]; }
quiz_ended() { ! quiz_running; }

# start [WRAPPER...]: the program, wrapped (strace) if asked.
start() {
  env -u QT_QPA_PLATFORM "$@" "$bin" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
  quiz_pid=$!
}
# finish NAME: fifty answers (option 1), the score box closed, the results
# window shot to NAME.png and closed; the program must end with status 0.
finish() {
  local quiz results
  quiz=$(wait_window 30 "^${quiz_title}\$") || fail "no question window"
  xdotool windowactivate --sync "$quiz" 2>/dev/null
  for _ in $(seq 1 50); do xdotool key 1 Return; done
  wait_window 60 '^Warning$' >/dev/null || fail "no score box after 50 answers"
  results=$(wait_window 10 "^${results_title}\$") || fail "no results window"
  xdotool key Return
  poll 10 eval '[[ -z $(find_visible "^Warning\$") ]]' || fail "Return did not close the score box"
  sleep 0.5
  import -window "$results" "$out/$1.png" || fail "no screenshot of the results window"
  xdotool windowactivate --sync "$results" 2>/dev/null
  xdotool key alt+F4
  poll 15 quiz_ended || fail "the program did not end"
  wait "$quiz_pid" || fail "the program ended with status $?"
  quiz_pid=''
}

step "absent: no setting file, a student's own ignored, nothing written"
for dir in "$XDG_CONFIG_HOME" "$work/student-xdg"; do
  mkdir -p "$dir/history-quiz"
  printf '[results]\nfolder=%s\naskName=true\n' "$work/student" | tee "$dir/history-quiz.conf" >"$dir/history-quiz/history-quiz.conf"
done
mkdir "$work/student"
# The leak checker cannot work under strace (ptrace): off for this run only.
start env XDG_CONFIG_DIRS="$work/student-xdg" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o "$work/strace.log" \
  -e trace=%file
first=$(wait_window 30 "^${quiz_title}\$") || fail "no window"
[[ $(xdotool getwindowgeometry "$first") != *'Geometry: 313x97'* ]] || fail "the name window came, from a student's own setting"
finish results-window-no-setting
grep -q "\"$conf\".* = -1 ENOENT" "$work/strace.log" || fail "the program did not look for $conf"
# Any file opened for writing or created, any name made, moved or removed.
written=$(grep -E '^[0-9]+ +((open|openat)\(.*(O_WRONLY|O_RDWR|O_CREAT)|(creat|mkdir|mkdirat|rename|renameat2?|link|linkat|symlink|symlinkat|unlink|unlinkat|truncate|chmod|fchmodat|chown|lchown|fchownat|utimensat)\()' \
  "$work/strace.log" | grep -v ' = -1 ' | grep -vE '"/dev/(null|tty|pts/|shm/)')
[[ -z $written ]] || fail "written without the setting: $written"
[[ -z $(ls -A "$work/student") ]] || fail "a student's own setting was taken: $(ls -A "$work/student")"

step "saved: the name asked, the record in the folder"
mkdir "$work/results"
quiz_setting '[results]' "folder=$work/results" 'askName=true'
start
name_window=$(wait_window 30 "^${quiz_title}\$") || fail "no name window"
read -r w h < <(xdotool getwindowgeometry "$name_window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p')
((w == 313 && h == 97)) || fail "the first window is ${w}x${h}, not the name window's 313x97"
import -window "$name_window" "$out/name-window.png"
xdotool windowactivate --sync "$name_window" 2>/dev/null
# On a Russian layout, as a student's: keys of the layout, where xdotool's
# remapping of spare keys for letters not on it loses some under load.
setxkbmap -layout ru || fail "no Russian keyboard layout"
xdotool type --delay 30 'Иванов Пётр'
setxkbmap -layout us
xdotool key Return
finish results-window-saved
records=$("$writer" --check "$work/results")
[[ $records =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_[A-Za-z0-9_-]*_root_[0-9a-f]{8}\.csv\ Иванов\ Пётр$ ]] ||
  fail "the folder holds: $records"
cp "$work/results/"*.csv "$out/record.csv"
step "record: $records"

step "fault: the folder is not there"
quiz_setting '[results]' "folder=$work/absent"
start
finish results-window-not-saved
[[ ! -e $work/absent ]] || fail "the missing folder was created"
echo "PASS: no setting wrote nothing, the named record was saved, the missing folder was told"
