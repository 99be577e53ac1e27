#!/usr/bin/python3
"""Checks that the manual pages the Debian package ships say what the programs' own help says, so neither goes
stale without the other.

    check_manual_pages.py --pages DIR --batch EGRESSA_BATCH [--egressa EGRESSA] [--strander STRANDER]

For egressa-batch(1) and egressa(1): every option the help names (--word, and -o, -h) is in the page and every
option the page names is in the help; every command of the help's usage lines, every field of the scenario file it
lists and each fact both must state (the encodings a scenario file may have) is in the page. For strander(1): the
question the program asks is the page's. Exits 1 naming each page and what it lacks or has too much; 0 when they
agree.
"""
import argparse
import os
import re
import subprocess
import sys


def page_text(path):
    """The page's words as a reader sees them: roff requests and font escapes gone, "\\-" a hyphen."""
    text = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith(".") and not line.startswith((".B ", ".I ", ".BR ", ".BI ", ".IR ", ".RB ", ".RI ")):
                continue
            line = re.sub(r"^\.(BR|BI|IR|RB|RI|B|I) ", "", line)
            line = re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\(dq", '"').replace("\\(rs", "\\")
            text.append(line.replace('"', "") if line.startswith(("[", "(")) else line)
    return "\n".join(text)


def options(text):
    found = set(re.findall(r"(?<![\w/-])(--[a-z][a-z0-9-]*[a-z0-9])", text))
    found |= set(re.findall(r"(?<![\w/-])(-[oh])\b", text))
    return found


def help_of(program, *arguments):
    done = subprocess.run([program, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                          stdin=subprocess.DEVNULL)
    return done.stdout.decode("utf-8") + done.stderr.decode("utf-8")


def commands(help_text, name):
    """The commands of the usage lines: the words after the program's name up to the first argument."""
    found = set()
    for line in help_text.splitlines():
        line = line.strip()
        if line.startswith("usage: "):
            line = line[len("usage: "):]
        if not line.startswith(name + " "):
            continue
        words = []
        for word in line.split()[1:]:
            if not re.fullmatch(r"[a-z]+", word):
                break
            words.append(word)
        if words:
            found.add(" ".join(words))
    return found


def fields(help_text):
    """The scenario file's fields: the names listed, indented, under the paragraph that starts "Scenario file"."""
    found, inside = set(), False
    for line in help_text.splitlines():
        if line.startswith("Scenario file"):
            inside = True
            continue
        if not inside:
            continue
        listed = re.match(r"^  ([a-z_]+)\s{2,}", line)
        if listed:
            found.add(listed.group(1))
        elif not line.strip() and found:
            break
    return found


def compare(page, help_text, program, facts):
    problems = []
    text = page_text(page)
    name = os.path.basename(page)
    for option in sorted(options(help_text) - options(text)):
        problems.append("%s does not name %s, which the help names" % (name, option))
    for option in sorted(options(text) - options(help_text)):
        problems.append("%s names %s, which the help does not" % (name, option))
    for command in sorted(commands(help_text, program)):
        if not re.search(r"\b" + re.escape(command) + r"\b", text):
            problems.append("%s does not describe the command %s" % (name, command))
    for field in sorted(fields(help_text)):
        if not re.search(r"\b" + re.escape(field) + r"\b", text):
            problems.append("%s does not describe the scenario file's field %s" % (name, field))
    for fact in facts:
        for where, said in (("the help", help_text), (name, text)):
            if fact not in said:
                problems.append("%s does not mention %s" % (where, fact))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pages", required=True)
    parser.add_argument("--batch", required=True)
    parser.add_argument("--egressa")
    parser.add_argument("--strander")
    arguments = parser.parse_args()
    problems = compare(os.path.join(arguments.pages, "egressa-batch.1"), help_of(arguments.batch, "--help"),
                       "egressa-batch", ["UTF-16"])
    if arguments.egressa:
        problems += compare(os.path.join(arguments.pages, "egressa.1"), help_of(arguments.egressa, "--help"),
                            "egressa", [])
    if arguments.strander:
        done = subprocess.run([arguments.strander], stdout=subprocess.PIPE, stderr=subprocess.PIPE, input=b"",
                              timeout=60)
        question = done.stdout.decode("utf-8").strip()
        if not question or question not in page_text(os.path.join(arguments.pages, "strander.1")):
            problems.append("strander.1 does not quote the question strander asks: %r" % question)
    for problem in problems:
        print(problem)
    print("manual pages: %d disagreements with the programs' help" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
