#!/usr/bin/env python3
"""tools/check-packages.py must fail, and name the package and a file of it,
when a package the build needs is left out of its list."""

import os
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build")

# scope, package left out, a file the failure must name
CASES = [
    ("demo", "nlohmann-json3-dev", "/usr/include/nlohmann/"),
    ("demo", "libtag1-dev", "/usr/include/taglib/"),
    ("demo", "libwxgtk3.2-dev", "libwx_"),
    ("test", "libbenchmark-dev", "/usr/include/benchmark/benchmark.h"),
    ("test", "xvfb", "xvfb-run"),
    ("test", "chromium", "/usr/bin/chromium"),
    ("test", "llvm-14", "llvm-symbolizer-14"),
    ("test", "mmdebstrap", "/usr/bin/mmdebstrap"),
]


def check(*args):
    return subprocess.run([sys.executable, os.path.join(ROOT, "tools/check-packages.py"), BUILD, *args],
                          capture_output=True, text=True)


class LeftOut(unittest.TestCase):
    def test_each_package_left_out_is_named(self):
        for scope, package, path in CASES:
            with self.subTest(scope=scope, package=package):
                result = check(scope, "--without", package)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(f"\n  {package}\n", result.stdout)
                self.assertIn(path, result.stdout)

    def test_an_unknown_package_in_a_list_is_refused(self):
        # A misspelt name would otherwise cover nothing and pass unnoticed at install time only.
        listed = os.path.join(BUILD, "packages-misspelt.txt")
        with open(os.path.join(ROOT, "tools/packages/demo.txt")) as f, open(listed, "w") as out:
            out.write(f.read() + "\nlibtag-dev-nonexistent\n")
        result = check("demo", "--list", listed)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("libtag-dev-nonexistent", result.stdout)


if __name__ == "__main__":
    unittest.main()
