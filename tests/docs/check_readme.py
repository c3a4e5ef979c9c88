#!/usr/bin/env python3
"""README's examples against what the tree and the programs have today.

    check_readme.py SOURCE_DIR MAZEKO MAZEKO_CLI

Fails when README names a file or folder of the tree that is not there, an option of
mazeko or mazeko-cli that the program's --help does not list, or a MAZEKO_ setting (a CMake
option or an environment variable) that neither the build nor the sources know.
"""
import os
import re
import subprocess
import sys


def code_of(text):
    """The text of README's code: fenced blocks and inline spans."""
    blocks = re.findall(r"^```[^\n]*\n(.*?)^```", text, re.S | re.M)
    rest = re.sub(r"^```[^\n]*\n.*?^```", "", text, flags=re.S | re.M)
    return blocks + re.findall(r"`([^`\n]+)`", rest)


def options_after(program, code):
    """The options written after `program` in each command of the code."""
    found = set()
    for piece in code:
        for line in piece.splitlines():
            line = line.split("#", 1)[0]
            for command in re.split(r"[|;&<>()]", line):
                words = command.split()
                for at, word in enumerate(words):
                    if os.path.basename(word) == program:
                        for argument in words[at + 1:]:
                            if re.fullmatch(r"--?[A-Za-z][\w-]*(=.*)?", argument):
                                found.add(argument.split("=", 1)[0])
    return found


def main():
    source, mazeko, cli = sys.argv[1:4]
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    code = code_of(text)
    failures = []

    tops = ("scripts/", "src/", "tests/", "bench/", "resources/", "fuzz/", ".ci/")
    for piece in code + re.findall(r"\]\(([^)#]+)\)", text):
        for word in re.findall(r"[\w./-]+", piece):
            word = word.rstrip(".,")
            if word.startswith(tops) and "*" not in word and "<" not in word:
                if not os.path.exists(os.path.join(source, word)):
                    failures.append(f"README names {word}, which the tree does not have")

    for program, binary in (("mazeko", mazeko), ("mazeko-cli", cli)):
        helped = subprocess.run([binary, "--help"], capture_output=True, text=True,
                                env=dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE="")).stdout
        listed = set(re.findall(r"(?<![\w-])--?[A-Za-z][\w-]*", helped))
        for option in sorted(options_after(program, code) - listed):
            failures.append(f"README gives {program} {option}, which {program} --help does not list")

    with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
        known = f.read()
    for root, _, files in os.walk(os.path.join(source, "src")):
        for name in files:
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                known += f.read()
    for setting in sorted(set(re.findall(r"\bMAZEKO_[A-Z0-9_]+\b", " ".join(code)))):
        if setting not in known:
            failures.append(f"README names {setting}, which neither the build nor the sources know")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
