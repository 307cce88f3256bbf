# Sourced by the end-to-end scripts that give the real program the
# administrator's setting file at its fixed path, which only root can write:
# in a mount namespace of the script's own, /etc/xdg is a copy on a tmpfs.

readonly quiz_setting_file=/etc/xdg/history-quiz/history-quiz.conf

# setting_namespace SCRIPT ARGS...: re-runs the script so, as root, once;
# exits 77 (skipped) where it cannot.
setting_namespace() {
  [[ ${HQ_IN_NAMESPACE:-} == 1 ]] && return 0
  if [[ $(id -u) != 0 ]] || ! unshare --mount true 2>/dev/null; then
    echo "SKIP: the fixed setting file needs root and a mount namespace (unshare --mount)"
    exit 77
  fi
  HQ_IN_NAMESPACE=1 exec unshare --mount --propagation private "$@"
}

# private_xdg WORK: /etc/xdg as it is, without the quiz's folder, on a tmpfs
# at WORK/xdg bound over it in this namespace.
private_xdg() {
  mkdir "$1/xdg" && mount -t tmpfs tmpfs "$1/xdg" && cp -a /etc/xdg/. "$1/xdg/" &&
    rm -rf "$1/xdg/history-quiz" && mount --bind "$1/xdg" /etc/xdg
}

# quiz_setting LINE...: the setting file of those lines.
quiz_setting() {
  mkdir -p "${quiz_setting_file%/*}" && printf '%s\n' "$@" >"$quiz_setting_file"
}
