#!/usr/bin/python3
# Starts Orca as /usr/bin/orca does, with its debug log written line by line:
# Orca opens the file given by --debug-file fully buffered, so that nothing of
# what it says shows up there before it exits.
#
# usage: orca-launcher.py LOGFILE [orca's own options...]
import faulthandler
import runpy
import signal
import sys

from orca import debug

orca_main = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"]
# Orca refuses to start while any other process of this user is named orca,
# though each test's Orca has its own X server, buses and speech: another
# test running at the same time is no conflict.
orca_main.__globals__["otherOrcas"] = lambda: []
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")
# SIGUSR1 writes where every thread stands into the log: what a hung Orca
# waits on.
faulthandler.register(signal.SIGUSR1, file=debug.debugFile, all_threads=True)
sys.argv = ["orca"] + sys.argv[2:]
sys.exit(orca_main())
