#!/usr/bin/env bash
# The results folder as the kernel has it, through the program's own writing
# (record-writer): thirty programs finishing at once, a read-only mount, a
# full one, a write cut half-way, a drop-box folder a student may only write
# into. Mounts need root: it runs in a mount namespace of its own, as root.
#   run-folder.sh RECORD-WRITER
set -euo pipefail
writer=$(realpath "$1")
if [[ ${HQ_IN_NAMESPACE:-} != 1 ]]; then
  if [[ $(id -u) != 0 ]] || ! unshare --mount true 2>/dev/null; then
    echo "SKIP: mounts need root and a mount namespace (unshare --mount)"
    exit 77
  fi
  HQ_IN_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'umount -R "$work"/* 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"
# Only the files there, hidden ones too, by name.
listing() { ls -A "$1" | sort | tr '\n' ' '; }

echo "thirty programs finishing at once into one folder"
all=$work/all
mkdir -p "$all" "$work/barrier"
pids=()
for i in $(seq 1 30); do
  "$writer" "$all" "Ученик $i" "$work/barrier/ready.$i" "$work/barrier/go" & pids+=($!)
done
for _ in $(seq 1 600); do
  (( $(ls "$work/barrier" | wc -l) == 30 )) && break
  sleep 0.1
done
(( $(ls "$work/barrier" | wc -l) == 30 )) || fail "the writers did not all start"
touch "$work/barrier/go"
for pid in "${pids[@]}"; do wait "$pid" || fail "a writer did not save its record"; done
"$writer" --check "$all" >"$work/all.txt"
(( $(wc -l <"$work/all.txt") == 30 )) || fail "$(wc -l <"$work/all.txt") files, not 30: $(cat "$work/all.txt")"
grep -v ' Ученик [0-9]*$' "$work/all.txt" && fail "a file that is not one whole record"
expected=$(seq 1 30 | sed 's/^/Ученик /' | sort)
[[ $(sed 's/^[^ ]* //' "$work/all.txt" | sort) == "$expected" ]] || fail "names lost or doubled: $(cat "$work/all.txt")"

echo "a read-only folder"
mkdir "$work/ro"
mount -t tmpfs -o ro,size=1m tmpfs "$work/ro"
if "$writer" "$work/ro" "Ученик"; then fail "saved into a read-only folder"; fi
[[ -z $(listing "$work/ro") ]] || fail "left $(listing "$work/ro")"

echo "a full folder"
mkdir "$work/full"
mount -t tmpfs -o size=64k tmpfs "$work/full"
dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null || true
if "$writer" "$work/full" "Ученик"; then fail "saved into a full folder"; fi
[[ $(listing "$work/full") == "filler " ]] || fail "left $(listing "$work/full")"

echo "a write cut half-way"
mkdir "$work/cut"
# A file size limit of 1 KiB stops the write after its first kilobyte, the
# rest of the record refused (EFBIG, the signal ignored), as a share that drops.
if (trap '' XFSZ; ulimit -f 1; exec "$writer" "$work/cut" "Ученик"); then fail "a cut record reported saved"; fi
[[ -z $(listing "$work/cut") ]] || fail "left $(listing "$work/cut")"

echo "a drop-box folder: write without read or list, as a student"
mkdir "$work/dropbox"
chmod 333 "$work/dropbox"
# The student's user: nobody, no groups; not root, whom permissions do not stop.
as_student() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
cp "$writer" "$work/record-writer"
chmod 755 "$work/record-writer"
as_student ls "$work/dropbox" >/dev/null 2>&1 && fail "the student can list the drop-box: the case proves nothing"
as_student "$work/record-writer" "$work/dropbox" "Ученик" || fail "not saved into a drop-box folder"
"$writer" --check "$work/dropbox" >"$work/dropbox.txt"
grep -q '^[0-9-]*_[0-9-]*_.*_nobody_[0-9a-f]\{8\}\.csv Ученик$' "$work/dropbox.txt" || fail "the drop-box holds: $(cat "$work/dropbox.txt")"
(( $(wc -l <"$work/dropbox.txt") == 1 )) || fail "the drop-box holds: $(cat "$work/dropbox.txt")"
echo "ok"
