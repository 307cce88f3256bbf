#!/usr/bin/env bash
# Takes the whole quiz the way a student would, on a private X server with a
# real window manager: mouse and keyboard, an empty answer, a detour through
# another program's window, the results window and closing a window at the end.
#
# usage: run-e2e.sh path/to/history-quiz screenshot-dir [ending [wm]]
#   ending close-results (the default): the student closes the results window.
#   ending close-main: while the results window is open, the student closes
#     the question window instead (disabled by then); the results window must
#     go with it.
#   wm openbox (the default): openbox as installed.
#   wm quiet-openbox: openbox set not to focus new windows, so the program's
#     own activations are all there is; its theme, and so the window's frame,
#     also changes twice after the student has resized the question window.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

usage() {
  echo "usage: $0 path/to/history-quiz screenshot-dir [close-results|close-main [openbox|quiet-openbox]]" >&2
  exit 2
}
(($# >= 2 && $# <= 4)) || usage
ending=${3:-close-results}
wm=${4:-openbox}
[[ $ending == close-results || $ending == close-main ]] || usage
[[ $wm == openbox || $wm == quiet-openbox ]] || usage
bin=$(realpath "$1")
out=$2
mkdir -p "$out"
out=$(realpath "$out")

readonly quiz_title='Тестирование по дисциплине "История" №1'
readonly results_title='Список неправильно отвеченных вопросов'
readonly outer_w=501 outer_h=387 outer_x=260 outer_y=176
readonly results_w=403 results_h=257

work=$(mktemp -d /tmp/hq-e2e.XXXXXX)
xvfb_pid='' wm_pid='' quiz_pid='' other_pid='' display=''

cleanup() {
  local pid
  for pid in "$quiz_pid" "$other_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
  done
  for pid in "$quiz_pid" "$other_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n $pid ]] && wait "$pid" 2>/dev/null
  done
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
    echo "--- program's stderr ---"
    tail -n 100 "$work/quiz.stderr"
    echo "------------------------"
  fi
  exit 1
}

step() { echo "-- $*"; }

# --- the X server and the window manager ---------------------------------

start_xvfb "$work/xvfb.log" || fail "could not start Xvfb on any display from :71 to :199"
step "Xvfb on $display"

# An empty config home keeps a user's own openbox settings (and key bindings)
# out of the test; openbox falls back to the system rc.xml, which binds Alt+F4.
# The quiet openbox gets a copy of that rc.xml with new windows left unfocused.
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
readonly system_rc=/etc/xdg/openbox/rc.xml rc=$work/config/openbox/rc.xml
if [[ $wm == quiet-openbox ]]; then
  mkdir -p "$work/config/openbox"
  sed 's|<focusNew>yes</focusNew>|<focusNew>no</focusNew>|' "$system_rc" >"$rc"
  grep -q '<focusNew>no</focusNew>' "$rc" || fail "cannot set focusNew in a copy of $system_rc"
fi
XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 15 wm_up || fail "openbox did not come up: $(cat "$work/openbox.log")"
step "openbox up ($wm)"

# theme NAME: openbox redraws every frame in that theme of its own.
theme() {
  [[ -d /usr/share/themes/$1/openbox-3 ]] || fail "no openbox theme $1"
  sed -i "/<theme>/{n;s|<name>.*</name>|<name>$1</name>|}" "$rc"
  grep -q "<name>$1</name>" "$rc" || fail "cannot set the theme $1 in $rc"
  XDG_CONFIG_HOME=$work/config openbox --reconfigure || fail "openbox --reconfigure failed"
}

# --- helpers on windows ----------------------------------------------------

is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
no_window() { [[ -z $(find_visible "$1") ]]; }
results_absent() { no_window "^${results_title}\$"; }
quiz_running() { [[ -e /proc/$quiz_pid && $(awk '{print $3}' "/proc/$quiz_pid/stat" 2>/dev/null) != Z ]]; }

# frame WID: sets fl fr ft fb (frame extents), cw ch (client size) and
# fx fy (frame position on the screen).
frame() {
  local ext geom
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')
  [[ -n $ext ]] || return 1
  IFS=', ' read -r fl fr ft fb <<<"$ext"
  geom=$(xdotool getwindowgeometry --shell "$1") || return 1
  cw=$(sed -n 's/^WIDTH=//p' <<<"$geom")
  ch=$(sed -n 's/^HEIGHT=//p' <<<"$geom")
  # getwindowgeometry's X/Y are off under a reparenting WM; xwininfo's
  # absolute position is the client's, exactly.
  local info ax ay
  info=$(xwininfo -id "$1") || return 1
  ax=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  ay=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  fx=$((ax - fl))
  fy=$((ay - ft))
}
outer_is_designed() {
  frame "$quiz" && ((cw + fl + fr == outer_w && ch + ft + fb == outer_h))
}

# shoot WID FILE: the window with its frame, as the student sees it.
shoot() {
  frame "$1" || return 1
  import -window root -crop "$((cw + fl + fr))x$((ch + ft + fb))+$fx+$fy" +repage "$2"
}

# The pixel column X (screen coordinates) from Y0 to Y1, one grey level a line.
column() {
  import -window root -crop "1x$(($3 - $2 + 1))+$1+$2" +repage -colorspace gray -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\):.*gray(\([0-9.]*\)%\{0,1\}).*/\1 \2/p' |
    while read -r y g; do echo "$((y + $2)) $g"; done
}

# expect_quiz_active WHERE: the quiz's window must be the active one, as after any of its
# own dialogs closes; a lost focus is a fault the student would feel.
expect_quiz_active() {
  poll 5 is_active "$quiz" && return
  results_absent || fail "$1: the results window is already shown"
  no_window '^Warning$' || fail "$1: a \"Warning\" box is open: an answer was not accepted (a key or click lost?)"
  fail "$1: the question window is not active (active: $(xdotool getactivewindow 2>/dev/null))"
}

# expect_screen_centred WHAT WID: a message box is where Qt puts a dialog of
# no parent, centred on the screen less the frame's left and top (measured
# before the boxes had an owner: 181x84 at 549,450 and 228x86 at 525,449 under
# openbox's default theme on a 1280x1024 screen).
expect_screen_centred() {
  frame "$2" || fail "$1 has no frame"
  local want_x=$((screen_w / 2 - cw / 2 - fl)) want_y=$((screen_h / 2 - ch / 2 - ft))
  ((fx + fl == want_x && fy + ft == want_y)) ||
    fail "$1 (${cw}x${ch}) is at $((fx + fl)),$((fy + ft)), not $want_x,$want_y"
}

# expect_owner WHAT WID OWNER: the window manager is told whose box it is.
expect_owner() {
  local owner
  owner=$(xprop -id "$2" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # *\(0x[0-9a-fA-F]*\).*/\1/p')
  [[ -n $owner ]] && (($owner == $3)) || fail "$1 is transient for ${owner:-no window}, not $(printf 0x%x "$3")"
}

# empty_accept WHERE: Enter with nothing ticked must bring up the warning and
# leave the question as it is. Since Qt handles input in order, the warning
# also shows that every earlier key and click has been handled.
empty_accept() {
  expect_quiz_active "$1"
  xdotool key Return
  local warn
  warn=$(wait_window 10 '^Warning$') || fail "$1: no \"Warning\" box after accepting an empty answer"
  poll 5 is_active "$warn" || fail "$1: the \"Warning\" box did not get the focus"
  expect_screen_centred "$1: the \"Warning\" box" "$warn"
  expect_owner "$1: the \"Warning\" box" "$warn" "$quiz"
  xdotool key Escape
  poll 10 no_window '^Warning$' || fail "$1: Escape did not close the \"Warning\" box"
  expect_quiz_active "$1, after the \"Warning\" box"
}

read -r screen_w screen_h < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

# --- the question window ---------------------------------------------------

step "starting $bin"
env -u QT_QPA_PLATFORM DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" \
  "$bin" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
quiz_pid=$!

quiz=$(wait_window 30 "^${quiz_title}\$") || fail "no window named «$quiz_title» within 30 s"
step "question window $quiz"

# The program sets its outer size once the window manager's frame is known.
if ! poll 10 outer_is_designed; then
  frame "$quiz"
  fail "outer size is $((cw + fl + fr))x$((ch + ft + fb)) (client ${cw}x${ch}, frame $fl,$fr,$ft,$fb), not ${outer_w}x${outer_h}"
fi
# The window manager may still be placing the window.
at_designed_place() { frame "$quiz" && ((fx == outer_x && fy == outer_y)); }
poll 5 at_designed_place || fail "window frame at $fx,$fy, not $outer_x,$outer_y"
step "outer size ${outer_w}x${outer_h} at $fx,$fy; frame extents l=$fl r=$fr t=$ft b=$fb"

# The quiz starts on the window's first activation; a new window gets the
# focus under openbox, and the test takes it explicitly only if it did not.
# The quiet openbox must not have given it, or the run proves nothing.
if [[ $wm == quiet-openbox ]]; then
  is_active "$quiz" && fail "the quiet openbox focused the new question window"
  xdotool windowactivate --sync "$quiz"
elif ! poll 5 is_active "$quiz"; then
  xdotool windowactivate --sync "$quiz"
fi
expect_quiz_active "start"

# The student enlarges the window; then the window manager's frame changes
# (openbox's theme, twice) and the student moves the window: it keeps the
# student's size. Qt learns of a new frame for sure only with a move, so each
# change is followed by one. Afterwards the window goes back to its designed
# place and outer size for the rest of the run.
if [[ $wm == quiet-openbox ]]; then
  readonly own_w=600 own_h=450
  xdotool windowsize "$quiz" "$own_w" "$own_h"
  has_own_size() { frame "$quiz" && ((cw == own_w && ch == own_h)); }
  poll 10 has_own_size || fail "the question window did not take the size ${own_w}x${own_h} (client ${cw}x${ch})"
  shift_x=0
  for t in Onyx Clearlooks; do
    frame "$quiz"
    before="$fl,$fr,$ft,$fb"
    theme "$t"
    frame_changed() { frame "$quiz" && [[ "$fl,$fr,$ft,$fb" != "$before" ]]; }
    poll 10 frame_changed || fail "openbox's theme $t left the frame at $before"
    shift_x=$((shift_x + 20))
    to_x=$((outer_x + fl + shift_x))
    xdotool windowmove "$quiz" "$to_x" $((outer_y + ft))
    moved() { frame "$quiz" && ((fx + fl == to_x)); }
    poll 10 moved || fail "the question window did not move to x=$to_x"
    # The warning shows that the program has handled the change and the move.
    empty_accept "after the frame changed to $fl,$fr,$ft,$fb"
    has_own_size ||
      fail "the question window went from client ${own_w}x${own_h} to ${cw}x${ch} when the frame changed from $before to $fl,$fr,$ft,$fb"
    step "frame $before -> $fl,$fr,$ft,$fb (theme $t), window moved: client still ${cw}x${ch}"
  done
  xdotool windowsize "$quiz" $((outer_w - fl - fr)) $((outer_h - ft - fb))
  xdotool windowmove "$quiz" $((outer_x + fl)) $((outer_y + ft))
  back() { outer_is_designed && ((fx == outer_x && fy == outer_y)); }
  poll 10 back || fail "the question window did not go back to ${outer_w}x${outer_h} at $outer_x,$outer_y"
fi

# Waits until two shots a moment apart agree: the window has painted. PNG
# files of equal pixels may differ in their time stamps, so compare pixels.
same_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | grep -qx '0'; }
settled() { shoot "$quiz" "$work/a.png" && sleep 0.3 && shoot "$quiz" "$work/b.png" && same_pixels "$work/a.png" "$work/b.png"; }
poll 10 settled || fail "the question window keeps changing"
cp "$work/b.png" "$out/question-window.png"
step "saved $out/question-window.png"

# Where things are. The central widget starts under the menu bar, and its
# first child, the question text, has a 1-pixel border with a white inside:
# the first white pixel down the middle of the client area is one below the
# menu bar. The layout rule puts the group at H/2-20 in the central widget,
# H/2-70 high, and the accept button 5 below it; box k sits k*step down the
# group, step = height/4 for 2-3 options, /5 for 4, /6 for 5.
frame "$quiz"
cx=$((fx + fl)) cy=$((fy + ft))
menu_h=''
while read -r y g; do
  if [[ $g == 100 || $g == 255 ]]; then
    menu_h=$((y - cy - 1))
    break
  fi
done < <(column $((cx + cw / 2)) "$cy" $((cy + ch / 2)))
[[ -n $menu_h ]] || fail "cannot find the question text under the menu bar"
((menu_h >= 10 && menu_h <= 40)) || fail "menu bar measured $menu_h px high"
group_y=$((menu_h + outer_h / 2 - 20)) # in client coordinates
group_h=$((outer_h / 2 - 70))
button_x=$((5 + 84 / 2))
button_y=$((group_y + group_h + 5 + 25 / 2))
box_x=$((2 + 8 + 7)) # the middle of the tick square
step "menu bar ${menu_h} px; group at client y=$group_y, ${group_h} px high; accept button at $button_x,$button_y"

# Question 1 has three options: three empty tick squares (white insides) one
# step (group_h/4) apart, down the boxes' column, and nothing more below.
tops=()
prev=0
while read -r y g; do
  white=0
  [[ $g == 100 || $g == 255 ]] && white=1
  ((white && !prev)) && tops+=($((y - cy)))
  prev=$white
done < <(column $((cx + box_x)) $((cy + group_y)) $((cy + group_y + group_h)))
step "tick squares of question 1 start at client y=${tops[*]}"
((${#tops[@]} == 3)) || fail "question 1 shows ${#tops[@]} tick squares, not 3"
q1_step=$((group_h / 4))
((tops[1] - tops[0] == q1_step && tops[2] - tops[1] == q1_step)) ||
  fail "question 1's boxes are not $q1_step px apart: ${tops[*]}"
# Box 1 of question 1: the middle of its square.
q1_box_y=$((tops[0] + 6))
# Box 1 of any question: step is 30, 24 or 20, the box 17 high, so group
# rows 30..36 are in box 1 whatever the number of options.
any_box_y=$((group_y + 33))
step "box 1 of question 1 at $box_x,$q1_box_y; box 1 of any question at $box_x,$any_box_y"

click() { xdotool mousemove --window "$quiz" "$1" "$2" click 1; }

# --- the answers -------------------------------------------------------------

# Question 1: first an empty answer, then a tick and the button, by mouse.
empty_accept "question 1"
results_absent || fail "results window after an empty answer"
click "$box_x" "$q1_box_y"
click "$button_x" "$button_y"
answered=1

# The others, in a fixed mix: mostly option 1 by key, some by mouse, some with
# more options, all the shown ones (keys of hidden boxes do nothing), or a box
# ticked and unticked again.
answer() {
  local q=$1
  expect_quiz_active "question $q"
  case $((q % 10)) in
    5) click "$box_x" "$any_box_y"; xdotool key Return ;;
    7) xdotool key 1 2 Return ;;
    3) xdotool key 1 2 3 4 5 Return ;;
    9) xdotool key 2 1 2 Return ;;
    0) xdotool key 1; click "$button_x" "$button_y" ;;
    *) xdotool key 1 Return ;;
  esac
}

for q in $(seq 2 25); do
  answer "$q"
  answered=$q
done
empty_accept "after $answered answers"
results_absent || fail "results window after $answered answers"

# Another program's window takes the focus, and then the student comes back.
xmessage -name other "other window" >/dev/null 2>&1 &
other_pid=$!
other=$(timeout 15 xdotool search --sync --onlyvisible --classname '^other$' 2>/dev/null | head -n 1)
[[ -n $other ]] || fail "the other program's window did not show"
xdotool windowactivate --sync "$other"
poll 5 is_active "$other" || fail "could not activate the other program's window"
sleep 1
quiz_running || fail "the program ended while another window was active"
xdotool windowactivate --sync "$quiz"
expect_quiz_active "back from the other window"
step "visited another window and came back"

for q in $(seq 26 49); do
  answer "$q"
  answered=$q
done
# The warning doubles as proof that all 49 answers have been handled.
empty_accept "after $answered answers"
results_absent || fail "results window after only $answered answers: the quiz restarted or lost an answer"
step "no results window after $answered answers"

answer 50
results=$(wait_window 10 "^${results_title}\$") || fail "no results window within 10 s of the 50th answer"
step "results window $results"
score=$(wait_window 10 '^Warning$') || fail "no score box over the results window"
poll 5 is_active "$score" || fail "the score box did not get the focus"
expect_screen_centred "the score box" "$score"
expect_owner "the score box" "$score" "$results"
[[ $ending == close-results ]] && import -window root "$out/results-with-score.png"

frame "$results"
((cw == results_w && ch == results_h)) || fail "results window client ${cw}x${ch}, not ${results_w}x${results_h}"
# What any window manager is asked for: a dialog of one fixed size, with a
# title and a close box but no minimise or maximise (the Motif hints' functions
# and decorations; openbox draws its own buttons whatever they say).
type=$(xprop -id "$results" _NET_WM_WINDOW_TYPE | sed -n 's/.*= *\([A-Z_]*\).*/\1/p')
[[ $type == _NET_WM_WINDOW_TYPE_DIALOG ]] || fail "the results window asks to be a ${type:-window of no type}, not a dialog"
size_hints=$(xprop -id "$results" WM_NORMAL_HINTS)
grep -q "minimum size: $results_w by $results_h" <<<"$size_hints" && grep -q "maximum size: $results_w by $results_h" <<<"$size_hints" ||
  fail "the results window can be resized: $(tr '\n' ' ' <<<"$size_hints")"
motif=$(xprop -id "$results" _MOTIF_WM_HINTS | sed -n 's/.*= *//p')
IFS=', ' read -r mflags mfunctions mdecor _ <<<"$motif"
((mflags & 1 && mflags & 2)) || fail "the results window sets no Motif functions and decorations: ${motif:-none}"
((!(mfunctions & 0x18) && !(mdecor & 0x60))) || fail "the results window offers minimise or maximise (Motif hints $motif)"
((mfunctions & 0x20 && mdecor & 0x08)) || fail "the results window has no close box or no title (Motif hints $motif)"
# Centred on the screen, by its client area or by its frame.
dx=$((2 * (fx + fl) + cw - screen_w)) dy=$((2 * (fy + ft) + ch - screen_h))
((dx * dx <= 4 * (fl + fr + 1) ** 2 && dy * dy <= 4 * (ft + fb + 1) ** 2)) ||
  fail "results window at $((fx + fl)),$((fy + ft)) is not centred on the ${screen_w}x${screen_h} screen"

xdotool key Return
poll 10 no_window '^Warning$' || fail "Return did not close the score box"
poll 5 is_active "$results" || fail "the results window is not active after the score box"

# The end: a window closed the window manager's way (Alt+F4 makes openbox
# send WM_DELETE_WINDOW to the active window) ends the program.
if [[ $ending == close-results ]]; then
  shot_results() { shoot "$results" "$work/a.png" && sleep 0.3 && shoot "$results" "$work/b.png" && same_pixels "$work/a.png" "$work/b.png"; }
  poll 10 shot_results || fail "the results window keeps changing"
  cp "$work/b.png" "$out/results-window.png"
  step "saved $out/results-window.png"

  closed="the results window"
  xdotool windowactivate --sync "$results"
  xdotool key alt+F4
else
  # The question window, disabled behind the results window, is still on the
  # screen; the student activates it and closes it.
  [[ $(find_visible "^${quiz_title}\$") == "$quiz" ]] ||
    fail "the question window is not shown while the results window is open"
  closed="the question window"
  # No --sync: it would wait for ever should openbox refuse the activation.
  xdotool windowactivate "$quiz"
  poll 5 is_active "$quiz" ||
    fail "openbox did not activate the disabled question window (active: $(xdotool getactivewindow 2>/dev/null), results window $results)"
  results_absent && fail "the results window went away when the question window was activated"
  # Alt+F4 closes whichever window is active: it must still be the question
  # window, or the results window would be the one closed.
  is_active "$quiz" || fail "the question window lost the focus before Alt+F4"
  xdotool key alt+F4
fi
step "Alt+F4 on $closed"

quiz_ended() { ! quiz_running; }
if ! poll 15 quiz_ended; then
  left=()
  [[ -n $(find_visible "^${quiz_title}\$") ]] && left+=("the question window")
  results_absent || left+=("the results window")
  fail "the program did not end within 15 s of Alt+F4 on $closed; still shown: ${left[*]:-no window of it}"
fi
wait "$quiz_pid"
status=$?
quiz_pid=''
((status == 0)) || fail "the program ended with status $status after Alt+F4 on $closed"

echo "PASS: 50 answers, results window after the 50th, Alt+F4 on $closed ended the program with status 0"
