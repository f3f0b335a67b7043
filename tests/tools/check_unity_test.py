#!/usr/bin/env python3
"""The unity check fails on a source that leans on its batch mate's include and on a clash of file-local
names, whatever batch the files fall in, and names the file and the name."""
import json
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_unity")

FIRST = """#include <string>
namespace {
int width() { return 1; }
struct Row {
    int id;
};
}
std::string first() { return std::to_string(width()); }
"""
# Forced in front of every source, as the build's precompiled header is.
FORCED = "#include <vector>\n"

# (second file, what the check must say, or None when it must pass)
CASES = [
    ("#include <string>\nstd::string second() { return {}; }\nstd::vector<int> kept() { return {}; }\n", None),
    ("std::string second() { return {}; }\n", "second.cpp: does not compile alone"),
    ("#include <string>\nnamespace {\nint width() { return 2; }\n}\nint second() { return width(); }\n",
     "redefinition of 'width'"),
    ("static int width() { return 2; }\nint second() { return width(); }\n", "second.cpp:2: call to 'width'"),
    ("namespace {\nstruct Row {\n    long id;\n};\n}\n", "redefinition of 'Row'"),
    ("namespace {\nconst int width = 2;\n}\nint second() { return width; }\n", "first.cpp:3 and "),
]


def make_build(root, second):
    sources = []
    for name, text in (("first.cpp", FIRST), ("second.cpp", second)):
        sources.append(os.path.join(root, "src", name))
        os.makedirs(os.path.dirname(sources[-1]), exist_ok=True)
        with open(sources[-1], "w") as source:
            source.write(text)
    build = os.path.join(root, "build")
    unity = os.path.join(build, "CMakeFiles", "lib.dir", "Unity", "unity_0_cxx.cxx")
    os.makedirs(os.path.dirname(unity))
    with open(unity, "w") as batch:
        batch.writelines(f'#include "{source}"\n' for source in sources)
    forced = os.path.join(build, "forced.hxx")
    with open(forced, "w") as header:
        header.write(FORCED)
    command = f"/usr/bin/c++ -std=c++20 -include {forced} -o lib.o -c {unity}"
    with open(os.path.join(build, "compile_commands.json"), "w") as database:
        json.dump([{"directory": build, "command": command, "file": unity}], database)
    return build


def check_case(second, expected):
    with tempfile.TemporaryDirectory() as root:
        result = subprocess.run([CHECK, make_build(root, second)], capture_output=True, text=True,
                                env=dict(os.environ, CHECK_UNITY_JOBS="2"))
        if expected is None and result.returncode != 0:
            return f"a clean pair fails:\n{result.stdout}{result.stderr}"
        if expected is not None and (result.returncode == 0 or expected not in result.stdout):
            return f"{second!r}: expected a failure saying {expected!r}, got:\n{result.stdout}{result.stderr}"
    return None


def main():
    problems = [problem for problem in (check_case(*case) for case in CASES) if problem]
    for problem in problems:
        print(problem)
    print(f"{len(CASES) - len(problems)} passed, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
