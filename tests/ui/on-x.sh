#!/bin/bash
# Runs the Qt test program given, with its arguments, on a private X server under openbox
# (../e2e/xsession.sh), where a popup grabs the keyboard and the window manager gives the focus.
# shellcheck source=SCRIPTDIR/../e2e/xsession.sh
source "$(dirname "$0")/../e2e/xsession.sh"
start_x_session
export QT_QPA_PLATFORM=xcb
"$@"
