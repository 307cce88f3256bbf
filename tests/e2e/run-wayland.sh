#!/usr/bin/env bash
# Takes the quiz natively on a real Wayland compositor (QT_QPA_PLATFORM=wayland),
# each on its own Xvfb and private runtime directory.
#
# usage: run-wayland.sh path/to/history-quiz screenshot-dir mutter|kwin|weston
#   mutter, kwin: GNOME's and KDE's compositors, nested in a window on Xvfb;
#     keys only, typed with xdotool into the X server they draw on: a refused
#     empty answer, the whole quiz, the score box, and the end: on mutter by
#     the close button of the bar Qt draws on the results window, whose
#     contents must keep their designed size below it; on kwin by Alt+F4.
#   weston: headless, with no keyboard or pointer at all, so that no window is
#     ever activated: the first question must be drawn all the same.
# The program's own protocol log (WAYLAND_DEBUG) tells which of its windows
# exist, whose boxes they are and which one has the keyboard, as the
# compositor told it.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/xserver.sh"

(($# == 3)) && [[ $3 == mutter || $3 == kwin || $3 == weston ]] || {
  echo "usage: $0 path/to/history-quiz screenshot-dir mutter|kwin|weston" >&2
  exit 2
}
bin=$(realpath "$1")
compositor=$3
mkdir -p "$2"
out=$(realpath "$2")

readonly quiz_title='Тестирование по дисциплине "История" №1'
readonly results_title='Список неправильно отвеченных вопросов'
readonly socket=hq-wayland

work=$(mktemp -d /tmp/hq-wayland.XXXXXX)
display='' quiz_pid=''
# Every process this test starts carries this; the clean-up ends exactly those.
export HQ_WAYLAND_RUN=$work
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

cleanup() {
  trap - EXIT
  end_tagged "HQ_WAYLAND_RUN=$work"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM HUP

fail() {
  echo "FAIL: $*"
  [[ -n $display ]] && import -window root "$out/failure.png" 2>/dev/null && echo "screen at the failure: $out/failure.png"
  echo "--- the program's windows: $(windows | tr '\n\t' ';,')"
  echo "--- compositor's log ---"
  tail -n 20 "$work/compositor.log" 2>/dev/null
  echo "--- program's stderr, protocol aside ---"
  grep -av '^\[ *[0-9.]*\] ' "$work/quiz.stderr" 2>/dev/null | tail -n 30
  exit 1
}

step() { echo "-- $(date +%T) $*"; }

# --- what the compositor told the program --------------------------------------

windows() { awk -f "$here/wayland-windows.awk" "$work/quiz.stderr" 2>/dev/null; }
focused() { [[ $(windows | sed -n 's/^focus //p') == "$1" ]]; }
shown() { windows | grep -qxF "open $1"$'\t'"${2:-}"; }
gone() { ! windows | grep -q "^open $1"$'\t'; }
quiz_running() { alive "$quiz_pid"; }

# expect_focus SECONDS TITLE WHERE
expect_focus() {
  poll "$1" focused "$2" && return
  quiz_running || fail "$3: the program ended"
  fail "$3: «$2» does not have the keyboard (the keyboard is with «$(windows | sed -n 's/^focus //p')»)"
}

start_quiz() {
  step "starting $bin"
  env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=1 \
    "$bin" >"$work/quiz.stdout" 2>"$work/quiz.stderr" &
  quiz_pid=$!
}

compositor_up() { [[ -S $XDG_RUNTIME_DIR/$socket ]]; }

# --- weston: no seat, no activation --------------------------------------------

# question1_drawn FILE: the screenshot shows question 1: text in the question
# field (the largest white area, its text holes in it) and three tick squares
# (small white squares) below it, not the form's five placeholder boxes under
# an empty field. Sets $drawn to what it found.
question1_drawn() {
  local parts field x y w h area squares
  parts=$(convert "$1" -colorspace gray -threshold 99% -define connected-components:verbose=true \
    -connected-components 4 null: | awk '$NF == "gray(255)" { split($2, g, /[x+]/); print g[1], g[2], g[3], g[4], $4 }')
  field=$(sort -k5,5n <<<"$parts" | tail -n 1)
  [[ -n $field ]] || return 1
  read -r w h x y area <<<"$field"
  squares=$(awk -v x0="$x" -v x1=$((x + w)) -v y1=$((y + h)) \
    '$1 >= 9 && $1 <= 16 && $2 >= 9 && $2 <= 16 && $3 >= x0 && $3 < x1 && $4 > y1' <<<"$parts" | wc -l)
  drawn="question field ${w}x${h} at $x,$y with $((w * h - area)) text pixels; $squares tick squares below it"
  ((w > 200 && h > 50 && w * h - area > 100 && squares == 3))
}

if [[ $compositor == weston ]]; then
  # --debug lets weston-screenshooter in; pixman, as the headless default
  # draws nothing a screenshot could take.
  weston --backend=headless-backend.so --use-pixman --debug --no-config \
    --socket="$socket" --width=1024 --height=768 >"$work/compositor.log" 2>&1 &
  poll 30 compositor_up || fail "weston did not come up"
  step "weston headless up"
  started=$SECONDS
  start_quiz
  poll 30 shown "$quiz_title" || fail "no window «$quiz_title» within 30 s"
  mkdir -p "$work/shots"
  shot() {
    rm -f "$work"/shots/*.png
    (cd "$work/shots" && WAYLAND_DISPLAY=$socket timeout 10 weston-screenshooter >/dev/null 2>&1)
    local f=("$work"/shots/*.png)
    [[ -f ${f[0]} ]] && cp "${f[0]}" "$out/weston-headless.png" && question1_drawn "$out/weston-headless.png"
  }
  drawn=''
  poll 10 shot || fail "question 1 is not drawn within 10 s of the window (${drawn:-no screenshot}); see $out/weston-headless.png"
  step "question 1 drawn $((SECONDS - started)) s after the start ($drawn): $out/weston-headless.png"
  grep -aq 'wl_keyboard@[0-9]*\.enter(' "$work/quiz.stderr" && fail "the window was activated: the run proves nothing"
  quiz_running || fail "the program ended by itself"
  echo "PASS: weston headless, never activated: question 1 drawn"
  exit 0
fi

# --- mutter and kwin, nested on Xvfb ----------------------------------------------

readonly output=800x600
start_xvfb "$work/xvfb.log" || fail "could not start Xvfb on any display from :71 to :199"
step "Xvfb on $display"

# Each with a session bus of its own, which both expect.
if [[ $compositor == mutter ]]; then
  # No XWayland: the program runs natively, and mutter's XWayland would look
  # for a free display number among only 50.
  dbus-run-session -- mutter --nested --wayland --no-x11 --wayland-display="$socket" >"$work/compositor.log" 2>&1 &
else
  # kwin_wayland carries a file capability that a container run as root may
  # not grant: a copy without it runs.
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  dbus-run-session -- "$work/kwin_wayland" --x11-display "$display" --socket "$socket" --width "${output%x*}" --height "${output#*x}" \
    >"$work/compositor.log" 2>&1 &
fi
poll 60 compositor_up || fail "$compositor did not come up"
# The compositor's own window: the root's child of the output's size.
nested_window() { xwininfo -root -children 2>/dev/null | awk -v size=" $output+" 'index($0, size) { print $1; exit }'; }
outer=''
poll 30 eval 'outer=$(nested_window); [[ -n $outer ]]' || fail "$compositor shows no window on $display"
step "$compositor up, drawing on X window $outer"
# The keyboard goes to the compositor's window; the pointer stays out of it.
xdotool mousemove 1270 1010
xdotool windowfocus "$outer"

shot() { import -window "$outer" "$out/$compositor-$1.png"; }

# --- the title bars of the fixed windows, where Qt draws the bars (mutter) -------
# A bar is read as marks: runs of columns with ink (anything off the bar's grey),
# parted by 4 or more clear columns, which part words but not letters. The
# caption's words are drawn by the test in the face fontconfig gives Qt for its
# default font, at the 14 pixels of Qt's bars.

# marks IMAGE: "start width" of each mark, in columns of IMAGE.
marks() {
  convert "$1" -colorspace gray -fuzz 6% -fill white -opaque 'gray(239)' -threshold 99% -negate \
    -scale "$(identify -format %w "$1")x1!" -threshold 0 -depth 8 gray:- | od -An -v -tu1 |
    awk '{ for (i = 1; i <= NF; i++) ink[n++] = $i > 0 }
      END { s = -1; for (i = 0; i < n; i++) if (ink[i]) { if (s < 0) s = i; else if (i - last > 4) { print s, last - s + 1; s = i } last = i }
            if (s >= 0) print s, last - s + 1 }'
}

caption_font=$(fc-match -f '%{file}' 'Sans Serif')
declare -A drawn_words=()
# caption_words CAPTION: the widths of its words as drawn.
caption_words() {
  [[ -n ${drawn_words[$1]:-} ]] || {
    convert -background 'gray(239)' -fill black -font "$caption_font" -pointsize 14 -density 72 label:"$1" "$work/caption.png" &&
      drawn_words[$1]=$(marks "$work/caption.png" | awk '{ printf "%s%s", sep, $2; sep = " " }')
  }
  echo "${drawn_words[$1]:-}"
}

# bar_ok TITLE SHOT: in the screenshot SHOT the bar of the window TITLE shows
# the caption TITLE whole and, at its right end, the close button and nothing
# else. A bar is found by the program's icon at its left: its green ground, 22
# by 3 pixels, 8 pixels in from the window's side and 23 below its top. Sets
# $bar to what it saw.
bar_ok() {
  local title=$1 shot=$2 size w want bands x y got
  size=$(windows | sed -n "s/^size $title\t//p")
  w=${size%x*}
  [[ $w =~ ^[0-9]+$ ]] || { bar="no size for «$title»"; return 1; }
  want=${drawn_words[$title]:-}
  bands=$(convert "$shot" -fill black +opaque '#308030' -fill white -opaque '#308030' \
    -define connected-components:verbose=true -connected-components 8 null: |
    awk '$NF == "srgb(255,255,255)" && $2 ~ /^2[0-2]x[2-3]\+/ { split($2, g, /[x+]/); print g[3] - 8, g[4] - 23 }')
  bar="no bar ${w} wide in $shot (icons at: $(tr '\n' ';' <<<"$bands"))"
  while read -r x y; do
    [[ -n $x ]] || continue
    # From the icon's right to the window's right end, the rows of caption and buttons.
    convert "$shot" -crop "$((w - 32))x22+$((x + 32))+$((y + 4))" +repage "$work/bar.png" || continue
    [[ $(identify -format %w "$work/bar.png") == $((w - 32)) ]] || continue
    got=$(marks "$work/bar.png" | awk -v off=32 '{ printf "%s%d+%d", sep, $1 + off, $2; sep = " " }')
    # The close button is the last mark, centred 17 pixels from the right end.
    awk -v w="$w" '{ split($NF, m, "+"); c = m[1] + m[2] / 2; exit !(c >= w - 20 && c <= w - 15 && m[2] <= 14) }' <<<"$got" || continue
    bar_close="$((x + w - 17)) $((y + 15))" bar_at="$x $y"
    bar="bar of «$title» at $x,$y, ${w} wide: marks at $got (start+width; the caption's words are $want wide, then the close button at $((w - 17)))"
    awk -v want="$want" '{ n = split(want, ww, " "); if (NF != n + 1) exit 1
      for (i = 1; i <= n; i++) { split($i, m, "+"); if (m[2] < ww[i] - 3 || m[2] > ww[i] + 3) exit 1 } }' <<<"$got"
    return
  done <<<"$bands"
  return 1
}

# check_bar TITLE SHOTNAME: on mutter, the window's bar has the caption whole
# and only a close button, seen within 20 s; the shot is kept as SHOTNAME.
bar_seen() { ((++bar_looks)) && shot "$bar_shot" && bar_ok "$bar_title" "$out/$compositor-$bar_shot.png"; }
check_bar() {
  [[ $compositor == mutter ]] || { sleep 0.5; shot "$2"; return; }
  bar='' bar_title=$1 bar_shot=$2 bar_looks=0
  caption_words "$1" >/dev/null
  [[ -n ${drawn_words[$1]:-} ]] || fail "«$1»: the caption could not be drawn in ${caption_font:-no face} to compare"
  poll 20 bar_seen ||
    fail "«$1»: its title bar is not the caption whole and a close button alone ($bar_looks looks): $bar; see $out/$compositor-$2.png"
  step "«$1»: the whole caption and only a close button, at look $bar_looks: $bar"
}

start_quiz
poll 30 shown "$quiz_title" || fail "no window «$quiz_title» within 30 s"
expect_focus 30 "$quiz_title" "start"
# Its designed outer size, whether Qt draws the title bar (mutter) or the
# compositor does and Qt never learns its size (kwin): then the client area
# has the designed outer size, and the layout fits it.
size=''
designed_size() { size=$(windows | sed -n "s/^size $quiz_title\t//p"); [[ $size == 501x387 ]]; }
poll 10 designed_size || fail "the question window is ${size:-of no size}, not 501x387"
step "question window up, ${size}, with the keyboard"
sleep 1
shot question-window

# click_close: a click on the close button of the bar check_bar last found.
# The pointer leaves the compositor's window by its top left corner, where the
# compositor goes on drawing it, over no caption or button of a later bar.
click_close() {
  local ox oy x y
  read -r ox oy < <(xwininfo -id "$outer" | awk '/Absolute upper-left [XY]/ { printf "%s ", $NF }')
  read -r x y <<<"$bar_close"
  xdotool mousemove $((ox + x)) $((oy + y)) click 1 mousemove "$ox" "$oy" mousemove 1270 1010
}

# empty_accept WHERE: Enter with nothing ticked brings up the warning, owned by
# the question window and with the keyboard; Escape (on mutter, after 25
# answers, the close button of the box's own bar) closes it and the keyboard
# is back in the question window. Since the program takes its keys in order,
# the warning also shows that every earlier key has been handled.
empty_accept() {
  local by=Escape
  xdotool key Return
  poll 15 shown Warning "$quiz_title" || fail "$1: no \"Warning\" box owned by the question window"
  expect_focus 10 Warning "$1: the \"Warning\" box"
  [[ $1 == "question 1" ]] && check_bar Warning warning
  if [[ $compositor == mutter && $1 == "after 25 answers" ]]; then
    by="its close button"
    check_bar Warning warning-closed-by-button
    click_close
  else
    xdotool key Escape
  fi
  poll 10 gone Warning || fail "$1: $by did not close the \"Warning\" box"
  [[ $by == Escape ]] || step "$1: the \"Warning\" box closed by $by"
  expect_focus 10 "$quiz_title" "$1, after the \"Warning\" box"
}

# answer N: option 1 by key, with a few more options on some questions.
answer() {
  expect_focus 10 "$quiz_title" "question $1"
  case $(($1 % 10)) in
    7) xdotool key 1 2 Return ;;
    3) xdotool key 1 2 3 4 5 Return ;;
    *) xdotool key 1 Return ;;
  esac
}

empty_accept "question 1"
for q in $(seq 1 49); do
  answer "$q"
  ((q == 25)) && empty_accept "after 25 answers"
done
empty_accept "after 49 answers"
gone "$results_title" || fail "a results window after only 49 answers"
step "49 answers"

answer 50
poll 15 shown "$results_title" || fail "no results window within 15 s of the 50th answer"
poll 15 shown Warning "$results_title" || fail "no score box owned by the results window"
expect_focus 10 Warning "the score box"
check_bar Warning results-with-score
step "results window and score box, the box with the keyboard"

xdotool key Return
poll 10 gone Warning || fail "Return did not close the score box"
expect_focus 10 "$results_title" "after the score box"
shown "$quiz_title" || fail "the question window went away"
check_bar "$results_title" results-window
step "score box closed by Return; the keyboard in the results window"

# list_field SHOT: the missed list's white field in the results window (at
# $bar_at, its bar just found), "WIDTHxHEIGHT+X+Y" within the window.
list_field() {
  local x y
  read -r x y <<<"$bar_at"
  convert "$1" -crop "$results_size+$x+$y" +repage -colorspace gray -threshold 99% \
    -define connected-components:verbose=true -connected-components 4 null: |
    awk '$NF == "gray(255)" { split($2, g, /[x+]/); if (g[1] * g[2] > best) { best = g[1] * g[2]; f = $2 } } END { print f }'
}

if [[ $compositor == mutter ]]; then
  # The results window is fixed at its designed 403x257, the list above a
  # status bar of 19: Qt's bar of 30 comes on top of that, it takes none of
  # it, and the list's field (its frame aside) fills the rest below the bar.
  results_size=$(windows | sed -n "s/^size $results_title\t//p")
  [[ $results_size == 403x287 ]] || fail "the results window is ${results_size:-of no size}, not 403x287: its 403x257 under a bar of 30"
  field=$(list_field "$out/$compositor-results-window.png")
  IFS='x+' read -r fw fh fx fy <<<"$field"
  frame=$(((403 - ${fw:-0}) / 2))
  ((fy == 30 + frame && fh == 257 - 19 - 2 * frame)) ||
    fail "the missed list's field is ${field:-not found} in the results window, not ${fw:-?}x$((257 - 19 - 2 * frame)) right below the bar; see $out/$compositor-results-window.png"
  step "the results window 403x257 below its bar, the list's field ${field}"
  # Closed by the cross on its bar: as everywhere, closing the results window ends the program.
  end_by="the close button of the results window's bar"
  click_close
else
  end_by="Alt+F4 on the results window"
  xdotool key alt+F4
fi
poll 15 eval '! quiz_running' || fail "the program did not end within 15 s of $end_by"
wait "$quiz_pid"
status=$?
quiz_pid=''
((status == 0)) || fail "the program ended with status $status after $end_by"
echo "PASS: $compositor: empty answers refused, 50 answers, score box closed by Return, $end_by ended the program with status 0"
