# Sourced by the end-to-end scripts of the Windows program: a fresh Wine
# prefix of the script's own on a private X server, ended at the end with
# every process the script started; the target of a shortcut; the program's
# windows; and the whole quiz taken by keys in the installed program.
# The script sets out (its screenshot folder) and calls wine_session first.
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"
bank=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../src/core/bank.cpp")

readonly quiz_title='Тестирование по дисциплине "История" №1'
readonly results_title='Список неправильно отвеченных вопросов'
readonly outer_w=501 outer_h=387 outer_x=260 outer_y=176
# Qt takes Windows 10's invisible resize borders (left, right, bottom) off
# the frame it places: Windows then shows the designed frame. Wine draws them,
# SM_CXSIZEFRAME + SM_CXPADDEDBORDER wide, 4 px at 96 dpi.
readonly resize_border=4

# Debian's wine64 has no /usr/bin/wine; its loader and server live here.
readonly wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver

cleanup() {
  trap - EXIT
  disown -a # their ends are no news
  # Wine's own way first: every process of the private prefix, then its server.
  if [[ -n $prefix_up ]]; then
    release_session
    "$wineserver" -k 2>/dev/null
    timeout 30 "$wineserver" -w 2>/dev/null
  fi
  end_tagged "HQ_WINE_RUN=$work"
  # HQ_KEEP_WORK=1 keeps the prefix and the logs, to look into a failure.
  [[ ${HQ_KEEP_WORK:-} == 1 ]] && echo "work folder kept: $work" || rm -rf "$work"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM HUP

fail() {
  echo "FAIL: $*"
  if [[ -n $display ]]; then
    DISPLAY=$display import -window root "$out/failure.png" 2>/dev/null &&
      echo "screen at the failure: $out/failure.png"
  fi
  [[ -n ${work:-} && -d $work ]] && wine_report
  exit 1
}

# wine_report: what was going on at a failure: the run's processes, the
# windows on the screen, the backtraces of the program's and the desktop's
# threads while the program runs, and the last lines of every log the run
# wrote (the programs' and Wine's output, msiexec's log), the newest last.
wine_report() {
  local pids f
  pids=$(tagged_pids "HQ_WINE_RUN=$work" | paste -sd ,)
  if [[ -n $pids ]]; then
    echo "--- the run's processes ---"
    ps -o pid,stat,etime,time,args -p "$pids" | cut -c1-160
  fi
  if [[ -n $display ]]; then
    echo "--- windows on the screen ---"
    xwininfo -root -tree 2>/dev/null | grep -a '^ *0x[0-9a-f]* "' | head -n 30
  fi
  if [[ -n $quiz_pid ]] && quiz_running; then
    # Every process's threads, which takes a while; the program's and the
    # desktop's (explorer.exe) are kept, a frame to a line.
    echo "--- backtraces of the program and the desktop (winedbg) ---"
    WINEDEBUG=-all timeout 120 "$wine" winedbg --command 'bt all' 2>&1 | tr -d '\r' |
      awk '/^Backtracing for thread/ { keep = /history-quiz\.exe|explorer\.exe/ } keep' |
      sed 's/^\( *=\{0,1\}[0-9]* 0x[0-9a-f]* \)\([^ (]*\).* in \([^ ]*\) (.*$/\1\2 in \3/' | head -n 120
  elif [[ -n $quiz_pid ]]; then
    wait "$quiz_pid"
    echo "--- the program had ended, with status $? ---"
  fi
  while read -r f; do
    echo "--- ${f#"$work"/}, its last lines$([[ $f == *.stderr ]] && echo " (Qt's fonts log left out)") ---"
    tr -d '\0\r' <"$f" | grep -av '^qt\.qpa\.fonts' | tail -n 40
  done < <(find "$work" -maxdepth 1 -type f \( -name '*.log' -o -name '*.out' -o -name '*.stderr' -o -name '*.stdout' \) \
    -size +0 -printf '%T@ %p\n' | sort -n | cut -d ' ' -f 2-)
  echo "------------------------"
}


step() { printf -- '-- [%3ds] %s\n' $((SECONDS - started)) "$*"; }

# A Windows path's place on the Linux side, and a Linux path's name in Windows.
unix_path() { "$wine" winepath -u "$1" 2>>"$work/wine.log"; }
windows_path() { "$wine" winepath -w "$1" 2>>"$work/wine.log"; }

# files_bytes DIR [FIND-OPTIONS]: the bytes of the files in DIR, and in its
# subfolders unless the options say otherwise (-maxdepth 1).
files_bytes() { find "$1" "${@:2}" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

# Wine's server ends its session the moment the session's last program ends:
# a command started while it went found it going (under load: "wine client
# error:0: recvmsg: Connection reset by peer", the command's answer empty).
# A program of the run's own holds the session open from one wait_gone to the
# next: cmd.exe reading commands from a FIFO whose only writer is a sleep, so
# that no other process keeps it open; the sleep's end ends cmd.exe.
hold_session() {
  [[ -p $work/session.fifo ]] || mkfifo "$work/session.fifo"
  sleep infinity >"$work/session.fifo" &
  session_pid=$!
  "$wine" cmd <"$work/session.fifo" >/dev/null 2>>"$work/wine.log" &
}
release_session() {
  [[ -n ${session_pid:-} ]] && kill "$session_pid" 2>/dev/null
  session_pid=''
}

# wait_gone SECONDS: waits until every process of the prefix has ended (the
# server ends with the last of them), so that the registry is on disk; then
# holds a new session.
wait_gone() {
  release_session
  timeout "$1" "$wineserver" -w || return 1
  hold_session
}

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

# all_users_programs: the Windows path of the Start menu of all users, as
# Windows names it.
all_users_programs() {
  cat >"$work/folders.js" <<'JS'
WScript.Echo(WScript.CreateObject("WScript.Shell").SpecialFolders("AllUsersPrograms"));
JS
  "$wine" cscript //nologo "$(windows_path "$work/folders.js")" 2>>"$work/wine.log" | tr -d '\r'
}

# --- the X server and the prefix ---------------------------------------------

# wine_session NAME: a work folder /tmp/NAME.XXXXXX for everything the run
# writes, the traps that end it, Xvfb, and a fresh prefix; sets drive_c.
wine_session() {
  work=$(mktemp -d /tmp/"$1".XXXXXX)
  # Everything Wine writes stays in the work folder: the prefix, and the home
  # folder its shell folders link to. No menu entries on the host
  # (winemenubuilder), no offer to install Mono or Gecko.
  # Wine's errors are kept (its fixme notes are not): a failure's report
  # shows them, from the logs below and from wine.log, where the output of
  # the commands whose answer alone counts goes.
  export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=fixme-all
  export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
  # Wine keeps the QT_ variables of Linux from its programs; WINEQT_X reaches
  # them as QT_X. An offscreen platform is not for this program.
  unset WINEQT_QPA_PLATFORM
  mkdir -p "$HOME"

  xvfb_pid='' quiz_pid='' display='' prefix_up='' session_pid=''
  # Every process of the run, Wine's server and programs among them, carries
  # this in its environment; the clean-up ends exactly those.
  export HQ_WINE_RUN=$work
  trap cleanup EXIT
  trap 'fail "interrupted"' INT TERM HUP

  started=$SECONDS

  start_xvfb "$work/xvfb.log" || fail "could not start Xvfb on any display from :71 to :199"
  step "Xvfb on $display"

  prefix_up=1
  timeout 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -5 "$work/wineboot.log")"
  wait_gone 120 || fail "Wine's processes did not end within 120 s of wineboot"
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
  "$wine" reg import "$(windows_path "$work/settings.reg")" >>"$work/wine.log" 2>&1 || fail "cannot import Wine's settings"
  drive_c=$WINEPREFIX/drive_c
  [[ -d $drive_c ]] || fail "wineboot made no drive C: in $WINEPREFIX"
  # Debian's Wine shows its programs none of its own fonts. Wine's frame draws
  # its buttons with Marlett, so that one goes where Windows keeps it; the text
  # fonts stay as they are, and the program's own choice of face is checked.
  fonts=$(unix_path 'C:\windows\Fonts')
  [[ -d $fonts && -f /usr/share/wine/fonts/marlett.ttf ]] || fail "no C:\windows\Fonts or no Wine's Marlett (fonts-wine)"
  cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  step "fresh Wine prefix $WINEPREFIX ($("$wine" --version 2>/dev/null))"
}

# --- helpers on windows ----------------------------------------------------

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

# xclip waits for as long as the owner of the clipboard takes to answer: under
# load, Wine sometimes never does, and the next try gets it.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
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

# take_quiz TARGET: starts the program TARGET names and takes the whole quiz
# by keys, up to Alt+F4 on the results window and exit status 0.
take_quiz() {
  local target=$1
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
}
