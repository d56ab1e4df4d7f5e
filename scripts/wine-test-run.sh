#!/bin/sh
# Runs one test executable under Wine: wine-test-run.sh <program.exe> [arguments...]
# Wine starts its background services anew whenever they have ended (a process of another
# locale, or one that took them down, can leave none). Started by the test itself they would
# inherit its output, and ctest would wait for an end of that output that never comes. A
# wineboot whose output goes nowhere starts them first.
wine wineboot </dev/null >/dev/null 2>&1
exec wine "$@"
