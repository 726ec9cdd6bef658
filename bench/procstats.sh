# Shared by tools/bench and tools/soak (sourced): what /proc and the X server tell about one
# running qmaru, and the clicks that drive it. Runs inside tests/rig/with-rig.

# Proportional set size in kB.
pss_kb() { awk '/^Pss:/ { print $2; exit }' "/proc/$1/smaps_rollup"; }
# Resident set size in kB.
rss_kb() { awk '/^VmRSS:/ { print $2; exit }' "/proc/$1/status"; }
threads() { awk '/^Threads:/ { print $2; exit }' "/proc/$1/status"; }
fds() { ls "/proc/$1/fd" | wc -l; }
# utime + stime in clock ticks.
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat") || return 1
    stat=${stat##*) }
    set -- $stat
    echo $(( ${12} + ${13} ))
}
# Voluntary and involuntary context switches of all its threads so far.
ctx_switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

# The player window (230 × 110) of PID if it is mapped, else nothing.
main_window() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$1" 2>/dev/null); do
        if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 230x110'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
# The tray icon of PID: a small visible window that is not the player window.
tray_icon() {
    local w geometry
    for w in $(xdotool search --all --onlyvisible --pid "$1" 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')
        case $geometry in
        [1-9]x[1-9] | [1-9]x[1-6][0-9] | [1-6][0-9]x[1-9] | [1-6][0-9]x[1-6][0-9])
            echo "$w"
            return 0
            ;;
        esac
    done
    return 1
}
# Waits up to $2 seconds for the player window of PID.
wait_main_window() {
    local i
    for ((i = 0; i < $2 * 20; i++)); do
        main_window "$1" && return 0
        sleep 0.05
    done
    return 1
}
# Left click at (x, y) of window W.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The buttons' centres in the player window.
click_play() { click_at "$1" 64 52; }
click_stop() { click_at "$1" 64 84; }
click_hide() { click_at "$1" 152 88; }

# Ends PID: TERM, a few seconds' grace, then KILL.
end_pid() {
    local i
    kill -TERM "$1" 2>/dev/null || return 0
    for ((i = 0; i < 50; i++)); do
        kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null; return 0; }
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
