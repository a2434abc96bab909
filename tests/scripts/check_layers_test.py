#!/usr/bin/env python3
"""scripts/check_layers.py over a copy of the program's layers: it passes on the tree as it is,
and fails, naming the file and line, on an include that points up or on the operating system
planted outside the ports; the ports themselves may name it.

    check_layers_test.py [ROOT]      (default: the repository this file is in)
"""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
    ROOT = pathlib.Path(sys.argv.pop(1)).resolve()
SCRIPT = ROOT / "scripts" / "check_layers.py"
LAYERS = ["platform", "numeric", "console", "editing", "state", "timescales", "planets",
          "horizon", "app"]


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="varnosk-layers-")
        self.tree = pathlib.Path(self.folder.name)
        for layer in LAYERS:
            if (ROOT / layer).is_dir():
                shutil.copytree(ROOT / layer, self.tree / layer)

    def tearDown(self):
        self.folder.cleanup()

    def check(self):
        run = subprocess.run([sys.executable, str(SCRIPT), str(self.tree)], capture_output=True,
                             text=True, check=False)
        return run.returncode, run.stdout

    def plant(self, relative, text):
        """Adds the text at the top of a file of the copy, made when it is missing."""
        path = self.tree / relative
        before = path.read_text(encoding="utf-8") if path.exists() else ""
        path.write_text(text + "\n" + before, encoding="utf-8")

    def test_the_tree_passes(self):
        status, output = self.check()
        self.assertEqual(status, 0, output)

    def test_a_system_header_or_macro_outside_the_ports_fails(self):
        cases = [
            ("numeric/faults.cpp", "#include <unistd.h>", "unistd.h"),
            ("editing/answer_history.cpp", "#include <Windows.h>", "Windows.h"),
            ("console/console.cpp", "#  include <sys/stat.h>", "sys/stat.h"),
            ("app/main.cpp", "#include <emscripten/emscripten.h>", "emscripten/emscripten.h"),
            ("horizon/altitude_azimuth.cpp", "#if __has_include(<termios.h>)\n#endif",
             "termios.h"),
            ("editing/answer_history.cpp", "#if defined(_WIN32)\n#endif", "_WIN32"),
            ("numeric/faults.hpp", "#ifdef __EMSCRIPTEN__\n#endif", "__EMSCRIPTEN__"),
            ("planets/heliocentric.cpp", "#if __linux__ || __APPLE__\n#endif", "__linux__"),
            # a port's line editor reaches its system through platform/ too
            ("editing/line_editor_posix.cpp", "#include <termios.h>", "termios.h"),
            ("editing/line_editor_windows.cpp", "#ifdef _WIN32\n#endif", "_WIN32"),
        ]
        for relative, text, named in cases:
            with self.subTest(relative=relative, text=text):
                original = self.tree / relative
                kept = original.read_text(encoding="utf-8") if original.exists() else None
                self.plant(relative, text)
                status, output = self.check()
                self.assertEqual(status, 1, output)
                self.assertIn(f"{relative}:1:", output)
                self.assertIn(named, output)
                if kept is None:
                    original.unlink()
                else:
                    original.write_text(kept, encoding="utf-8")

    def test_the_platform_layer_may_name_the_system(self):
        self.plant("platform/posix.cpp", "#include <unistd.h>\n#if defined(__linux__)\n#endif")
        self.plant("platform/windows.cpp", "#include <windows.h>\n#ifdef _WIN32\n#endif")
        self.plant("platform/browser.cpp", "#include <emscripten.h>")
        status, output = self.check()
        self.assertEqual(status, 0, output)

    def test_an_include_that_points_up_fails(self):
        self.plant("numeric/faults.cpp", '#include "console/console.hpp"')
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("numeric/faults.cpp:1: includes console/console.hpp", output)


if __name__ == "__main__":
    unittest.main()
