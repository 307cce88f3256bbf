# Sourced by the end-to-end scripts: waiting on a condition, and a private X
# server of their own.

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
