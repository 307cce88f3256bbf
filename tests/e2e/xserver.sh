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

# start_xvfb LOG: starts Xvfb on the first free display from :71 to :199,
# exports DISPLAY and sets display and xvfb_pid; fails if none would start.
start_xvfb() {
  local n
  for n in $(seq 71 199); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -noreset -screen 0 1280x1024x24 >"$1" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    # Another program may take the same number at the same moment; then this
    # server dies and the next number is tried.
    if poll 15 server_answers; then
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
tagged_pids() {
  local env pid
  for env in /proc/[0-9]*/environ; do
    pid=${env#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    { tr '\0' '\n' <"$env"; } 2>/dev/null | grep -qxF "$1" && echo "$pid"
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
