#!/usr/bin/env python3
"""The floor check fails on every include that runs up or sideways, in whatever form it is written."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers")

README = """# A small tree
  | floor | features |
  |---|---|
  | 11 | `shell`: the frame |
  | 10 | `home` |
  | 2 | `archive`, `auth` |
  | 1 | `shared`: building blocks; `appearance` |
"""

FILES = [
    "main.cpp", "providers.h", "providers.cpp", "overlay/overlay_main.cpp", "overlay/bubble.h",
    "windows/sticky_window.h", "core/app_services.h", "data/db/store.h", "platform/clock.h",
    "features/shell/frame.cpp", "features/home/home_screen.cpp", "features/archive/archive_screen.cpp",
    "features/auth/login.h", "features/shared/icon_button.h", "features/shared/sheet.cpp",
    "features/appearance/picker.h",
]

# (file, include line): each must fail the check.
PLANTED = [
    ("features/archive/archive_screen.cpp", '#include "features/home/home_screen.cpp"'),
    ("features/archive/archive_screen.cpp", '#include "features/auth/login.h"'),
    ("features/shared/sheet.cpp", '#include "features/shell/frame.cpp"'),
    ("features/shared/sheet.cpp", '#include "features/appearance/picker.h"'),
    ("features/home/home_screen.cpp", '#include "overlay/bubble.h"'),
    ("features/home/home_screen.cpp", '#include "windows/sticky_window.h"'),
    ("features/home/home_screen.cpp", '#include "../../providers.h"'),
    ("features/home/home_screen.cpp", '#include "providers.h"'),
    ("features/shared/sheet.cpp", "#include <features/home/home_screen.cpp>"),
    ("data/db/store.h", "#include <core/app_services.h>"),
    ("platform/clock.h", '#include  "data/db/store.h"'),
    ("platform/clock.h", '  #  include "core/app_services.h"'),
    ("core/app_services.h", '#include "features/shared/icon_button.h"'),
    ("features/shared/sheet.cpp", '#include "../home/home_screen.cpp"'),
]

# Includes that keep to the floors.
ALLOWED = [
    ("features/home/home_screen.cpp", '#include "features/archive/archive_screen.cpp"'),
    ("features/home/home_screen.cpp", '#include "features/home/home_screen.cpp"'),
    ("features/archive/archive_screen.cpp", "#include <features/shared/icon_button.h>"),
    ("features/shell/frame.cpp", '#include "windows/sticky_window.h"'),
    ("features/home/home_screen.cpp", '#include "core/app_services.h"'),
    ("main.cpp", '#include "providers.h"'),
    ("overlay/overlay_main.cpp", '#include "../providers.h"'),
    ("features/home/home_screen.cpp", "#include <QWidget>"),
]


def make_tree(root):
    for name in FILES:
        path = os.path.join(root, "src", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").close()
    with open(os.path.join(root, "README.md"), "w") as readme:
        readme.write(README)


def check(root):
    return subprocess.run([CHECK, os.path.join(root, "src"), os.path.join(root, "README.md")],
                          capture_output=True, text=True)


def with_line(file, line, expect_failure):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root)
        with open(os.path.join(root, "src", file), "w") as source:
            source.write(line + "\n")
        result = check(root)
        if (result.returncode != 0) != expect_failure:
            return f"{file}: {line}: expected {'a failure' if expect_failure else 'a pass'}, got: {result.stdout}"
    return None


def unplaced_feature():
    with tempfile.TemporaryDirectory() as root:
        make_tree(root)
        os.makedirs(os.path.join(root, "src", "features", "newcomer"))
        result = check(root)
        if result.returncode == 0 or "newcomer" not in result.stdout:
            return "a feature folder missing from the floor table passes"
    return None


def main():
    problems = [with_line(file, line, True) for file, line in PLANTED]
    problems += [with_line(file, line, False) for file, line in ALLOWED]
    problems.append(unplaced_feature())
    problems = [problem for problem in problems if problem]
    for problem in problems:
        print(problem)
    total = len(PLANTED) + len(ALLOWED) + 1
    print(f"{total - len(problems)} passed, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
