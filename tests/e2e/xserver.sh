# Sourced by the end-to-end scripts: waiting on a condition, a private X
# server of their own, and ending the processes they started.

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.1
  done
}

server_answers() { xdpyinfo >/dev/null 2>&1; }
xvfb_ready_or_gone() { [[ -s $1 ]] || ! alive "$xvfb_pid"; }

# start_xvfb LOG: starts Xvfb on the first free display from :71 to :199,
# exports DISPLAY and sets display and xvfb_pid; fails if none would start.
start_xvfb() {
  local n
  for n in $(seq 71 199); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    # Ready once it names its display (-displayfd). Another program may take
    # the same number at the same moment: then this server dies, and the next
    # number is tried; the display answering is no sign, as the other's does.
    rm -f "$1.display"
    Xvfb ":$n" -displayfd 3 -noreset -screen 0 1280x1024x24 3>"$1.display" >"$1" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    poll 15 xvfb_ready_or_gone "$1.display"
    if [[ -s $1.display ]] && alive "$xvfb_pid" && server_answers; then
      display=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=''
  done
  return 1
}

# tagged_pids TAG: the processes but this shell whose environment holds the
# line TAG (NAME=VALUE). A script exports its tag, and every process it starts,
# and every one those start in turn, carry it.
# Read by bash itself: a tr and a grep for each process took minutes on a busy
# machine.
tagged_pids() {
  local env pid line lines
  for env in /proc/[0-9]*/environ; do
    pid=${env#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    { mapfile -d '' -t lines <"$env"; } 2>/dev/null || continue
    for line in "${lines[@]}"; do
      [[ $line == "$1" ]] && { echo "$pid"; break; }
    done
  done
}
alive() {
  local pid
  for pid; do
    [[ $(cut -d ' ' -f 3 "/proc/$pid/stat" 2>/dev/null) =~ ^[^Z]$ ]] && return 0
  done
  return 1
}

# end_tagged TAG: ends the processes tagged TAG, killed outright after 10 s.
end_tagged() {
  local pids
  pids=$(tagged_pids "$1")
  [[ -n $pids ]] || return 0
  kill $pids 2>/dev/null
  poll 10 eval '! alive $pids' || kill -KILL $pids 2>/dev/null
  # Some start others as they go down.
  pids=$(tagged_pids "$1")
  [[ -n $pids ]] && kill -KILL $pids 2>/dev/null
  return 0
}

# --- a desktop session for a screen reader, shared by the Orca tests ---------
# Each function takes the test's temporary folder WORK and leaves its logs
# there.

# private_home WORK: HOME and the XDG folders inside WORK.
private_home() {
  export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config XDG_DATA_HOME=$1/home/.local/share
  export XDG_CACHE_HOME=$1/home/.cache XDG_RUNTIME_DIR=$1/runtime
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# start_session_bus WORK: a session bus of its own at WORK/bus, exported.
start_session_bus() {
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$1/bus
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$1/dbus.log" 2>&1 &
  poll 15 test -S "$1/bus"
}

wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# start_openbox WORK
start_openbox() {
  openbox >"$1/openbox.log" 2>&1 &
  poll 15 wm_up
}

# start_speech WORK: speech-dispatcher with espeak-ng, started before Orca so
# that Orca does not spawn one of its own; libao's null driver takes the
# sound, as there is no sound card. Needs private_home first.
start_speech() {
  cp -r /etc/speech-dispatcher "$1/speechd"
  echo 'AudioOutputMethod "libao"' >>"$1/speechd/speechd.conf"
  echo 'default_driver=null' >"$HOME/.libao"
  mkdir -p "$1/speechd-log" "$XDG_RUNTIME_DIR/speech-dispatcher"
  speech-dispatcher --run-single --timeout 0 --config-dir "$1/speechd" --log-dir "$1/speechd-log" \
    --communication-method unix_socket --socket-path "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" \
    --pid-file "$1/speechd.pid" >"$1/speechd.out" 2>&1 &
  poll 60 grep -q 'waiting for clients' "$1/speechd-log/speech-dispatcher.log" 2>/dev/null
}

# start_orca WORK LOG: Orca with default preferences in WORK, its debug log
# written line by line to LOG. The caller waits for its first words.
start_orca() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/orca-launcher.py" "$2" --user-prefs="$1/orca-prefs" \
    >"$1/orca.out" 2>&1 &
}

# orca_utterances LOG FROM: what Orca said after line FROM of LOG, one a
# line, each prefixed by its line number in the log and a tab.
orca_utterances() {
  grep -an " - SPEECH OUTPUT: '" "$1" 2>/dev/null | FROM=$2 awk '{
      n = $0
      sub(/:.*$/, "", n)
      if (n + 0 <= ENVIRON["FROM"] + 0)
        next
      s = $0
      sub(/^[0-9]+:.* - SPEECH OUTPUT: '\''/, "", s)
      sub(/'\'' ?\{.*$/, "", s)
      print n "\t" s
    }'
}

# find_visible REGEX: the id of the first visible window so named, if any.
# Debian 12's xdotool (3.20160805) ends its search at the first BadWindow, a
# window destroyed while it reads it (fixed upstream in 2021, xdotool#335):
# then it searches again, so that "none" means none.
find_visible() {
  local res
  for _ in 1 2 3 4 5; do
    res=$(xdotool search --onlyvisible --name "$1" 2>&1)
    [[ $res == *'X Error'* ]] || break
  done
  grep -m 1 -x '[0-9]\+' <<<"$res"
}
# wait_window SECONDS REGEX: prints the id of the first visible window so
# named, searching until it shows.
wait_window() {
  local deadline=$((SECONDS + $1)) id
  until id=$(find_visible "$2") && [[ -n $id ]]; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.1
  done
  echo "$id"
}
