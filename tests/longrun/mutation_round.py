#!/usr/bin/env python3
"""A round of planted one-line faults: each line of the list plants one fault in a copy of
this tree (HEAD), rebuilds it, runs every test of ./test and says whether a test failed.
Prints a line per fault and the score, caught of planted (faults that do not build are
left out of the score).

  tests/longrun/mutation_round.py [LIST]   (default tests/longrun/mutants.txt)

LIST holds a fault a line: FILE@@TEXT@@REPLACEMENT, where TEXT occurs once in FILE and
\\n stands for a line end. The copy is built in build/mutation/ (about a minute a fault
on 15 processors once the first build is done)."""
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.abspath(os.path.join(here, "..", ".."))
faults = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "mutants.txt")
work = os.path.join(source, "build", "mutation")
tree, build = os.path.join(work, "src"), os.path.join(work, "build")
# $SKARNFELD_JOBS, else the processors this process may use.
jobs = os.environ.get("SKARNFELD_JOBS") or str(len(os.sched_getaffinity(0)))


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True)


subprocess.run(["rm", "-rf", tree], check=True)
os.makedirs(tree)
archive = subprocess.Popen(["git", "archive", "HEAD"], cwd=source, stdout=subprocess.PIPE)
subprocess.run(["tar", "-x", "-C", tree], stdin=archive.stdout, check=True)
archive.wait()
if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
    run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DSKARNFELD_BENCH=OFF"], source)
if run(["cmake", "--build", build, "-j", jobs], source).returncode != 0:
    sys.exit("the tree itself does not build")
if run(["ctest", "--test-dir", build, "-j", jobs], source).returncode != 0:
    sys.exit("the tree itself fails its tests")

caught = planted = 0
for line in open(faults):
    if not line.strip():
        continue
    name, text, replacement = (p.replace("\\n", "\n") for p in line.rstrip("\n").split("@@"))
    path = os.path.join(tree, name)
    original = open(path).read()
    if original.count(text) != 1:
        print(f"NOT FOUND {name}: {text.strip()!r}")
        continue
    open(path, "w").write(original.replace(text, replacement))
    started = time.monotonic()
    if run(["cmake", "--build", build, "-j", jobs], source).returncode != 0:
        verdict, failed = "NO BUILD", []
    else:
        test = run(["ctest", "--test-dir", build, "-j", jobs, "--timeout", "300"], source)
        failed = [l.split(" - ")[1].split(" ")[0] for l in test.stdout.splitlines()
                  if " - " in l and ("Failed" in l or "Timeout" in l or "Exception" in l)]
        planted += 1
        caught += test.returncode != 0
        verdict = "CAUGHT" if test.returncode != 0 else "MISSED"
    open(path, "w").write(original)
    print(f"{verdict} {name}: {text.strip()!r} -> {replacement.strip()!r} "
          f"({time.monotonic() - started:.0f} s) {' '.join(failed[:3])}", flush=True)
run(["cmake", "--build", build, "-j", jobs], source)
print(f"caught {caught} of {planted} planted faults")
