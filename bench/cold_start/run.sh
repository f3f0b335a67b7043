#!/usr/bin/env bash
# Cold start to the first frame that shows the home screen's task rows, as a whole process under Xvfb:
# the application signed in over a store of 10,000 tasks (after one signed-out start that creates the
# store), beside a bare Qt Widgets window started the same way in the same run. Prints the median of
# several runs of each and the application's resident memory after start.
#
#   bench/cold_start/run.sh [runs] [tasks]   (default 9 runs of 10,000 tasks; the build in build/ is
#                                              used, or made; TAVRIK_BENCH_APP names another binary;
#                                              TAVRIK_BENCH_BASELINE names one to time beside it,
#                                              interleaved, over the same store;
#                                              TAVRIK_BENCH_BIG_LIST puts nine in ten tasks in the
#                                              main list instead of an equal share in each list;
#                                              TAVRIK_BENCH_USED seeds a used store: tasks dated over
#                                              past and coming months, many due today, carried over,
#                                              with reminders, repeats, tags and long titles;
#                                              TAVRIK_BENCH_LOAD=n keeps n cores busy while timing)
set -euo pipefail
repo_root=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo_root/scripts/env.sh"
runs=${1:-9}
tasks=${2:-10000}

if [ -z "${TAVRIK_BENCH_INSIDE:-}" ]; then
    [ -x "$build_dir/src/tavrik" ] || configure_and_build -DTAVRIK_BUILD_TESTS=OFF >/dev/null
    export TAVRIK_BENCH_INSIDE=1
    exec dbus-run-session -- "$repo_root/scripts/with_keyring.sh" "$0" "$@"
fi

work=$(mktemp -d)
load_pids=()
trap 'kill "${xvfb_pid:-}" "${load_pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A display of our own.
display_number=$((100 + RANDOM % 400))
Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done

# A user of our own: data folder, a stored sign-in in the keyring this run was started beside.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
app=${TAVRIK_BENCH_APP:-$build_dir/src/tavrik}
bare="$work/bare_window"
g++ -O2 -std=c++20 -fPIC "$repo_root/bench/cold_start/bare_window.cpp" -o "$bare" \
    $(pkg-config --cflags --libs Qt6Widgets)

# A start that never reports its first frame is ended rather than waited for. The bare window has no
# rows: any frame of it counts.
report_first_frame() {
    TAVRIK_REPORT_FIRST_FRAME=${frame:-1} timeout 60 "$@" 2>/dev/null
}

first_frame_ms() {
    local start end
    start=$(date +%s%N)
    end=$(report_first_frame "$@" | awk '/^first-frame-epoch-ns/ {print $2}')
    [ -n "$end" ] || { echo "no first frame from $*" >&2; exit 1; }
    echo $(((end - start) / 1000000))
}

# The first start, signed out at the sign-in screen, creates the store; then a stored sign-in and
# the tasks across the main list and 99 other lists (or nine in ten in the main list) of the work space, onboarding done as an earlier run
# would have left it: the home screen shows.
# The whole answer is read: a reader that stops at the first match could end the program with a broken pipe.
report_first_frame "$app" | grep '^first-frame-epoch-ns' >/dev/null || { echo "no first frame signed out" >&2; exit 1; }
for key in access refresh; do
    printf 'bench-%s-token' "$key" | secret-tool store --label="Tavrik $key" user "$key" server Tavrik type plaintext
done
store="$XDG_DATA_HOME/Tavrik/Tavrik/tavrik.db"
[ -f "$store" ] || { echo "no store at $store" >&2; exit 1; }
if [ -n "${TAVRIK_BENCH_BIG_LIST:-}" ]; then
    list_of_task="CASE WHEN i % 10 = 0 THEN printf('bench-list-%03d', 1 + i / 10 % 99) ELSE 'bench-list-000' END"
else
    list_of_task="printf('bench-list-%03d', i % 100)"
fi
sqlite3 "$store" <<SQL
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)
INSERT INTO task_lists (id, created_at, updated_at, name, color, is_main, position, space)
SELECT printf('bench-list-%03d', i), 0, i, printf('List %d', i), '#3563e9', i = 0, i + 1, 'work' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $tasks)
INSERT INTO tasks (id, created_at, updated_at, list_id, title, position, color)
SELECT printf('bench-task-%05d', i), 0, 0, $list_of_task, printf('Task number %d', i), i,
       '#3563e9' FROM n;
INSERT INTO key_values (key, value) VALUES ('onboarded', '1');
SQL
if [ -n "${TAVRIK_BENCH_USED:-}" ]; then
    # Dates are milliseconds since the epoch; today is local midnight of this run's day.
    sqlite3 "$store" <<SQL
INSERT INTO tags (id, created_at, updated_at, name) VALUES
    ('bench-tag-0', 0, 0, 'home'), ('bench-tag-1', 0, 0, 'work'), ('bench-tag-2', 0, 0, 'errands');
WITH day(today) AS (SELECT CAST(strftime('%s', 'now', 'localtime', 'start of day', 'utc') AS INTEGER) * 1000)
UPDATE tasks SET
    title = CASE WHEN position % 3 = 0
                 THEN title || ' with a title long enough to need some room, and then a good deal more of it, '
                            || 'so that it wraps onto the next line of the row'
                 ELSE title END,
    scheduled_date = CASE WHEN position % 4 = 0 THEN (SELECT today FROM day)
                          WHEN position % 4 = 1 THEN (SELECT today FROM day) + (position % 181 - 90) * 86400000
                          ELSE NULL END,
    carried_since = CASE WHEN position % 11 = 0 THEN (SELECT today FROM day) - 2 * 86400000 END,
    reminder_at = CASE WHEN position % 500 = 13 THEN (SELECT today FROM day) + (position % 60) * 86400000 + 32400000 END,
    is_recurring = position % 1000 = 17,
    recurrence = CASE WHEN position % 1000 = 17 THEN 'daily' ELSE 'none' END,
    tag_ids = CASE WHEN position % 5 = 0 THEN printf('["bench-tag-%d"]', position % 3) ELSE '[]' END,
    done = position % 9 = 0,
    priority = position % 4;
SQL
fi

# Busy loops of our own beside the other work on the machine.
for _ in $(seq "${TAVRIK_BENCH_LOAD:-0}"); do
    bash -c 'while :; do :; done' &
    load_pids+=($!)
done

# The server address is closed: the start-up sync fails as offline and keeps the store.
baseline=${TAVRIK_BENCH_BASELINE:-}
app_times=() bare_times=() baseline_times=()
for _ in $(seq "$runs"); do
    bare_times+=("$(first_frame_ms "$bare")")
    app_times+=("$(frame=rows first_frame_ms "$app")")
    [ -z "$baseline" ] || baseline_times+=("$(frame=rows first_frame_ms "$baseline")")
done
rss=$(frame=rows report_first_frame "$app" | awk '/^VmRSS/ {print $2, $3}')
tasks=$(sqlite3 "$store" "SELECT count(*) FROM tasks")

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
app_median=$(median "${app_times[@]}")
bare_median=$(median "${bare_times[@]}")
echo "tasks in store:            $tasks"
echo "busy loops: ${TAVRIK_BENCH_LOAD:-0}; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bare window, ms per run:   ${bare_times[*]}"
echo "application, ms per run:   ${app_times[*]}"
echo "median first frame:        application $app_median ms, bare window $bare_median ms" \
    "($(awk -v a="$app_median" -v b="$bare_median" 'BEGIN {printf "%.2f", a / b}')x)"
echo "resident memory at first frame: $rss"
if [ -n "$baseline" ]; then
    echo "baseline, ms per run:      ${baseline_times[*]}"
    echo "median first frame:        baseline $(median "${baseline_times[@]}") ms"
fi
