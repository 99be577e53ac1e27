#!/usr/bin/python3
"""Runs the example sessions of the documentation and compares what egressa-batch prints with what the pages say.

    run_doc_examples.py --batch EGRESSA_BATCH --source REPOSITORY --drawings DIR [--start START.txt] PAGE.md...

A session is an indented code block whose first line starts with "$ ". Each "$ " line is a command, run with bash
in a folder of the session's own; the lines after it, up to the next command, are what it must print (standard
output and standard error together, in the order printed). The folder holds what the pages take for granted: the
repository's examples/, the work folders work/ and w2/ with the repository's templates, and the CAD tests'
drawings. "$ cat FILE" makes FILE of the lines shown; "..." stands for any number of lines; the pages' session
folder /tmp/session stands for the folder the session runs in. "egressa-batch" is the program under test.

With --start, the commands of the Windows package's first steps (its lines indented four spaces) run too, in a
folder laid out as the package is (the programs, examples\, unchanged\ as the installed templates, a drawing
plan.dxf and a floor.xsi), with %USERPROFILE% a folder of the run's own: each must succeed.

Exits 1 naming each page, command and the first line that differs; 0 when every session prints what its page says.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SESSION_FOLDER = "/tmp/session"


def sessions(page):
    """Each session of the page as (line number, [lines without their indentation])."""
    blocks, block, start = [], [], 0
    with open(page, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("    "):
                if not block:
                    start = number
                block.append(line[4:])
            elif block:
                blocks.append((start, block))
                block = []
    if block:
        blocks.append((start, block))
    return [(start, lines) for start, lines in blocks if lines[0].startswith("$ ")]


def steps(lines):
    """The session's commands, each with the lines it must print."""
    result = []
    for line in lines:
        if line.startswith("$ "):
            result.append((line[2:], []))
        else:
            result[-1][1].append(line)
    return result


def matches(expected, actual):
    """Whether the printed lines are those expected, "..." standing for any lines; else the first difference."""
    def match(e, a):
        if not e:
            return None if not a else ("(nothing more)", a[0])
        if e[0] == "...":
            for skip in range(len(a) + 1):
                if match(e[1:], a[skip:]) is None:
                    return None
            return (e[1] if len(e) > 1 else "(nothing more)", "(no such line follows)")
        if not a:
            return (e[0], "(nothing more)")
        if e[0] != a[0]:
            return (e[0], a[0])
        return match(e[1:], a[1:])
    return match(expected, actual)


def prepare(folder, source, drawings):
    shutil.copytree(os.path.join(source, "examples"), os.path.join(folder, "examples"))
    for work in ("work", "w2"):
        shutil.copytree(os.path.join(source, "unchanged"), os.path.join(folder, work, "unchanged"))
    for name in os.listdir(drawings):
        if name.endswith(".dxf"):
            shutil.copy(os.path.join(drawings, name), folder)


def run_session(page, start, lines, batch, source, drawings):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        folder = os.path.realpath(folder)
        prepare(folder, source, drawings)
        tools = os.path.join(folder, ".tools")
        os.mkdir(tools)
        os.symlink(batch, os.path.join(tools, "egressa-batch"))
        environment = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""), LC_ALL="C.UTF-8")
        for command, expected in steps(lines):
            shown = re.match(r"cat (\S+)$", command)
            if shown:  # the page shows a file: the session has it
                with open(os.path.join(folder, shown.group(1)), "w", encoding="utf-8") as f:
                    f.write("\n".join(expected) + "\n")
                continue
            done = subprocess.run(["bash", "-c", "{ " + command + "\n} 2>&1"], cwd=folder, env=environment,
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=300)
            printed = done.stdout.decode("utf-8", "replace").replace(folder, SESSION_FOLDER).splitlines()
            difference = matches(expected, printed)
            if difference is not None:
                failures.append("%s (session at line %d): $ %s\n  the page says: %s\n  the program:   %s\n"
                                "  (all it printed:\n    %s)" % (page, start, command, difference[0], difference[1],
                                                                "\n    ".join(printed)))
    return failures


def run_start(start, batch, source, drawings):
    """The first steps' commands, as a person would type them at a command prompt in the package's folder."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        folder = os.path.realpath(folder)
        package = os.path.join(folder, "package")
        # The installed templates: beside the program on Windows, ../share/egressa/ on Linux.
        os.makedirs(os.path.join(package, "bin"))
        shutil.copy(batch, os.path.join(package, "bin", "egressa-batch"))
        shutil.copytree(os.path.join(source, "unchanged"), os.path.join(package, "share", "egressa", "unchanged"))
        shutil.copytree(os.path.join(source, "examples"), os.path.join(package, "examples"))
        shutil.copy(os.path.join(drawings, "columns.dxf"), os.path.join(package, "plan.dxf"))
        shutil.copy(os.path.join(source, "unchanged", "floor.xsi"), os.path.join(package, "floor.xsi"))
        home = os.path.join(folder, "home")
        os.makedirs(os.path.join(home, "Documents"))
        environment = dict(os.environ, PATH=os.path.join(package, "bin") + os.pathsep + os.environ.get("PATH", ""),
                           LC_ALL="C.UTF-8")
        with open(start, encoding="utf-8") as f:
            for line in f:
                if not line.startswith("    "):
                    continue
                command = line.strip().replace("%USERPROFILE%", home).replace("\\", "/")
                if command.startswith("mkdir "):
                    command = command.replace("mkdir ", "mkdir -p ", 1)
                done = subprocess.run(["bash", "-c", command + " 2>&1"], cwd=package, env=environment,
                                      stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=300)
                if done.returncode != 0:
                    failures.append("%s: %s\n  exit %d: %s" % (os.path.basename(start), line.strip(), done.returncode,
                                                               done.stdout.decode("utf-8", "replace").strip()))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--batch", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--drawings", required=True)
    parser.add_argument("--start")
    parser.add_argument("pages", nargs="+")
    arguments = parser.parse_args()
    failures, count = [], 0
    for page in arguments.pages:
        path = os.path.join(arguments.source, page)
        for start, lines in sessions(path):
            count += 1
            failures += run_session(page, start, lines, os.path.realpath(arguments.batch), arguments.source,
                                    arguments.drawings)
    if arguments.start:
        failures += run_start(os.path.join(arguments.source, arguments.start), os.path.realpath(arguments.batch),
                              arguments.source, arguments.drawings)
    for failure in failures:
        print(failure)
    print("%d sessions of %d pages run, %d commands printed other than their page says"
          % (count, len(arguments.pages), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
