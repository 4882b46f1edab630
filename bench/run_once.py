#!/usr/bin/python3
"""Runs one benchmark program once, briefly (each benchmark its shortest time, or the iterations it fixes),
as CI does: it fails when the program fails, hangs past the time given, or a benchmark reports an error.

Usage: run_once.py [--timeout SECONDS] PROGRAM [BENCHMARK OPTIONS...]"""
import argparse
import json
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--timeout", type=float, default=500, help="seconds the whole program may take")
    parser.add_argument("program", help="the benchmark program")
    parser.add_argument("options", nargs=argparse.REMAINDER, help="passed to the program")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="bench_once_") as folder:
        out = os.path.join(folder, "results.json")
        command = [args.program, "--benchmark_min_time=0.01", "--benchmark_out=" + out,
                   "--benchmark_out_format=json"] + args.options
        env = dict(os.environ)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        try:
            run = subprocess.run(command, env=env, capture_output=True, text=True, errors="replace",
                                 timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print("%s did not end within %g s" % (args.program, args.timeout))
            return 1
        sys.stdout.write(run.stdout[-20000:])
        if run.returncode != 0:
            sys.stdout.write(run.stderr[-4000:])
            print("%s exited with %d" % (args.program, run.returncode))
            return 1
        try:
            with open(out, encoding="utf-8") as f:
                results = json.load(f)["benchmarks"]
        except (OSError, ValueError, KeyError) as error:
            print("%s wrote no results: %s" % (args.program, error))
            return 1
        failed = [b["name"] + ": " + b.get("error_message", "") for b in results if b.get("error_occurred")]
        for line in failed:
            print("error in " + line)
        if not results:
            print("%s ran no benchmark" % args.program)
            return 1
        print("%d benchmark(s) ran, %d with an error" % (len(results), len(failed)))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
