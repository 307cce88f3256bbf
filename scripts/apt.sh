#!/usr/bin/env bash
# apt-get under one lock of our own: the test run installs and fetches
# sources from two jobs at once, and apt itself fails, not waits, on a lock
# another apt-get holds (its lists' lock has no timeout).
exec flock /var/lock/history-quiz-apt.lock apt-get -o DPkg::Lock::Timeout=900 "$@"
