# Sourced by the window benches: a virtual X server of its own on a free-looking display,
# 1920 x 1080, made the display of what the bench starts. Sets XVFB (its process) and
# DISPLAY; the caller kills $XVFB when it ends (its own EXIT trap).
DISPLAY_NO=$((90 + RANDOM % 100))
Xvfb :$DISPLAY_NO -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:$DISPLAY_NO
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
