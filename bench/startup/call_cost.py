#!/usr/bin/env python3
"""What a whole process costs, measured from outside it.

Runs each command of a list RUNS times, in turns (one call of each, then
the next round, starting each round one command further on), so that a
machine whose load changes disturbs every command alike. Each call is
spawned without a shell, its output thrown away, and waited for with
wait4(), whose resource usage counts the process and every descendant it
waited for: the CPU time (user + system, which a busy machine disturbs
less than the wall time) and the minor page faults (a file mapped or memory
touched for the first time). Prints the median of each per call and the
ratio of each command's to the baselines'; the wall time too, from
spawning to the end of the wait.

    call_cost.py RUNS SPEC_FILE [JSON_FILE]

SPEC_FILE holds one command a line, as fields separated by tabs:
    LABEL  STATUSES  PREPARE  COMMAND
STATUSES the exit statuses the command may end with ("0", "0,1"); PREPARE
a command run before each call, not measured ("-" for none); COMMAND and
PREPARE are split as a shell would split them, without running one. A line
"ratio LABEL" (one or more) names a baseline: each command is shown as a
multiple of it. Lines starting with # are left out. JSON_FILE, when given,
receives the medians: {LABEL: {"cpu_ms": ..., "wall_ms": ..., "faults": ...}}.
"""

import json
import os
import shlex
import statistics
import sys
import time


def spawn(argv, devnull):
    start = time.monotonic()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 0),
        (os.POSIX_SPAWN_DUP2, devnull, 1),
        (os.POSIX_SPAWN_DUP2, devnull, 2),
    ])
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage, (time.monotonic() - start) * 1e3


def main():
    runs = int(sys.argv[1])
    commands, baselines = [], []
    with open(sys.argv[2]) as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("ratio "):
                baselines.append(line[len("ratio "):])
                continue
            label, statuses, prepare, command = line.split("\t")
            commands.append({
                "label": label,
                "statuses": {int(s) for s in statuses.split(",")},
                "prepare": None if prepare == "-" else shlex.split(prepare),
                "argv": shlex.split(command),
                "cpu": [],
                "wall": [],
                "faults": [],
            })
    devnull = os.open(os.devnull, os.O_RDWR)
    # Warm the file cache and the dynamic loader's paths first.
    for command in commands:
        if command["prepare"]:
            spawn(command["prepare"], devnull)
        spawn(command["argv"], devnull)
    for run in range(runs):
        for k in range(len(commands)):
            command = commands[(run + k) % len(commands)]
            if command["prepare"]:
                spawn(command["prepare"], devnull)
            status, usage, wall = spawn(command["argv"], devnull)
            if status not in command["statuses"]:
                sys.exit("call_cost: '%s' exited with %d" % (command["label"], status))
            command["cpu"].append((usage.ru_utime + usage.ru_stime) * 1e3)
            command["wall"].append(wall)
            command["faults"].append(usage.ru_minflt)
    medians = {c["label"]: {"cpu_ms": statistics.median(c["cpu"]), "wall_ms": statistics.median(c["wall"]),
                            "faults": statistics.median(c["faults"])} for c in commands}
    width = max(len(c["label"]) for c in commands)
    header = "%-*s %9s %9s %7s" % (width, "", "CPU ms", "wall ms", "faults")
    for base in baselines:
        header += " | %-27s" % ("to " + base)
    print(header)
    for label, m in medians.items():
        line = "%-*s %9.2f %9.2f %7.0f" % (width, label, m["cpu_ms"], m["wall_ms"], m["faults"])
        for base in baselines:
            b = medians[base]
            line += " | CPU %5.2f x faults %4.2f x" % (m["cpu_ms"] / b["cpu_ms"], m["faults"] / b["faults"])
        print(line)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w") as out:
            json.dump(medians, out)

if __name__ == "__main__":
    main()
