#!/usr/bin/env python3
"""Checks that the documents name what the tree holds: the README's layout names every
folder the build adds, host/README.md names every file of host/common, the headless
runner's header gives every exit code that docs/headless.md lists, and every program the
documents start from build/release is one that ./run builds there."""
import argparse
import pathlib
import re
import sys


def section(text, heading):
    """The text under a '## heading' up to the next heading of that level."""
    start = text.index("## " + heading + "\n")
    end = text.find("\n## ", start + 1)
    return text[start : end if end >= 0 else len(text)]


def built_folders(root):
    """The folders that the build adds, as the README names them: the top folder of each
    that the root's CMakeLists.txt adds, and bench's own under bench/."""
    root_adds = re.findall(r"add_subdirectory\((\S+?)\)", (root / "CMakeLists.txt").read_text())
    bench_adds = re.findall(r"add_subdirectory\((\S+?)\)", (root / "bench" / "CMakeLists.txt").read_text())
    return {folder.split("/")[0] + "/" for folder in root_adds} | {
        "bench/" + folder + "/" for folder in bench_adds
    }


def problems(root):
    found = []
    readme = (root / "README.md").read_text()
    layout = section(readme, "Layout of the source")
    for folder in sorted(built_folders(root)):
        if "`" + folder + "`" not in layout:
            found.append(f"README.md, Layout of the source: no `{folder}`")

    host_readme = (root / "host" / "README.md").read_text()
    for header in sorted((root / "host" / "common").glob("*.h")):
        if "`" + header.stem + "`" not in host_readme:
            found.append(f"host/README.md: no `{header.stem}` (host/common/{header.name})")

    headless = (root / "docs" / "headless.md").read_text()
    exits = headless[headless.index("Exit codes:") :]
    documented = re.findall(r"^\| ([0-9]+) \|", exits, re.M)
    comment = (root / "host" / "headless" / "headless_runner.h").read_text()
    said = set(re.findall(r"\b([0-9]+)\s+(?://\s*)?(?:when|after|for|at)\b", comment))
    for code in documented:
        if code not in said:
            found.append(f"host/headless/headless_runner.h: no exit code {code} of docs/headless.md")
    if not documented:
        found.append("docs/headless.md: no table of exit codes")

    run_targets = re.search(r"cmake --build build/release --target ([^-\n][^\n]*?) -j", (root / "run").read_text())
    built = run_targets.group(1).split() if run_targets else []
    documents = [root / "README.md", root / "HACKING.md", *sorted((root / "docs").glob("*.md"))]
    for document in documents:
        for program in sorted(set(re.findall(r"build/release/([a-z][a-z-]*)", document.read_text()))):
            if program not in built:
                found.append(f"{document.relative_to(root)}: ./run builds no build/release/{program}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=pathlib.Path, required=True)
    found = problems(parser.parse_args().root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
