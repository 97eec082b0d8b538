#!/usr/bin/env python3
"""The layer check on a tiny tree of its own: the tree as the layers allow it passes, and one
planted include of each kind of fault fails it with the chain that breaks the rule."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), '..', 'check-layers.py')

# One file per group, each including what its group may reach.
ALLOWED_TREE = {
    'platform/common/ports.h': '',
    'platform/pc/vga.h': '#include "platform/common/ports.h"\n',
    'platform/host_files/whole_file.h': '#include <string>\n',
    'platform/pc/dos_files.h': '#include "platform/host_files/whole_file.h"\n',
    'platform/pc/machine.h': '#include "platform/pc/vga.h"\n#include "platform/pc/dos_files.h"\n',
    'platform/bios/bios.h': '#include "platform/common/ports.h"\n',
    'platform/platform.h': '#include "platform/bios/bios.h"\n#include <cstdint>\n',
    'platform/bound_machine.h': '',
    'platform/platform.cpp': '#include "platform/platform.h"\n#include "platform/bound_machine.h"\n'
                             '#include "platform/pc/machine.h"\n',
    'platform/served_machine.h': '#include "platform/pc/machine.h"\n#include "platform/bound_machine.h"\n',
    'platform/testing/test_machine.h': '#include "platform/served_machine.h"\n#include "platform/platform.h"\n',
    'screen/text_screen.h': '#include "platform/platform.h"\n',
    'soundsetup/sound_card_config.h': '#include <cstdint>\n',
    'music/kit.h': '#include "soundsetup/sound_card_config.h"\n#include "platform/platform.h"\n',
    'music/vu_meters.cpp': '#include "music/kit.h"\n#include "screen/text_screen.h"\n',
    'shell/shell_state.h': '#include "music/kit.h"\n',
    'shell/main_menu.cpp': '#include "shell/shell_state.h"\n#include "screen/text_screen.h"\n',
    'shell/tests/main_menu_test.cpp': '#include "platform/testing/test_machine.h"\n',
    'frontends/terminal/key_decoder.cpp': '#include "platform/pc/machine.h"\n#include <SDL.h>\n',
    'frontends/png_writer.cpp': '#include "platform/host_files/whole_file.h"\n',
    'app/main.cpp': '#include "shell/shell_state.h"\n#include "frontends/terminal/key_decoder.cpp"\n'
                    '#include "platform/bound_machine.h"\n',
    'tools/render_command.cpp': '#include "music/kit.h"\n#include "platform/pc/machine.h"\n',
    'tools/music/score.h': '#include "music/kit.h"\n',
    'tools/issue/model_read.cpp': '#include "platform/served_machine.h"\n#include "shell/shell_state.h"\n',
    'tools/commands/render_command.cpp': '#include "tools/music/score.h"\n#include "tools/issue/model_read.cpp"\n'
                                         '#include "platform/served_machine.h"\n',
    # A harness reaches what its folder's libraries may (the kit's fuzz target the VU meters)
    # and the test helpers, which may reach further.
    'music/tests/kit_support.h': '#include "frontends/terminal/key_decoder.cpp"\n',
    'music/fuzz/play_fuzz.cpp': '#include "music/vu_meters.cpp"\n#include "music/tests/kit_support.h"\n'
                                '#include "platform/testing/test_machine.h"\n',
    'frontends/bench/render_bench.cpp': '#include "platform/testing/test_machine.h"\n',
}

# (what is planted, the file, the line added to it, the rule the check names)
PLANTED = [
    ('the magazine includes the model', 'shell/main_menu.cpp', '#include "platform/pc/machine.h"',
     'the shell may not reach the model'),
    ('the magazine reaches the model through a service header', 'platform/bios/bios.h',
     '#include "platform/pc/vga.h"', 'the screen may not reach the model: screen/text_screen.h -> '
     'platform/platform.h -> platform/bios/bios.h -> platform/pc/vga.h'),
    ('the magazine includes the test helpers', 'screen/text_screen.h', '#include "platform/testing/test_machine.h"',
     'the screen may not reach the test helpers'),
    ('the magazine binds a machine', 'soundsetup/sound_card_config.h', '#include "platform/bound_machine.h"',
     'the sound setup may not reach the binding'),
    ('the magazine includes a front-end', 'screen/text_screen.h', '#include "frontends/terminal/key_decoder.cpp"',
     'the screen may not reach the front-ends'),
    ('the magazine includes the app', 'shell/shell_state.h', '#include "app/main.cpp"',
     'the shell may not reach the app'),
    ('the magazine includes a tool', 'music/vu_meters.cpp', '#include "tools/render_command.cpp"',
     'the VU meters may not reach the tools'),
    ('the magazine uses a machine of its own', 'shell/main_menu.cpp', '#include "platform/served_machine.h"',
     'the shell may not reach the served machine'),
    ('a tool room includes the commands', 'tools/issue/model_read.cpp', '#include "tools/commands/render_command.cpp"',
     'the issue tools may not reach the tool commands'),
    ('a tool room includes another', 'tools/music/score.h', '#include "tools/issue/model_read.cpp"',
     'the music tools may not reach the issue tools'),
    ('the model includes the services', 'platform/pc/vga.h', '#include "platform/platform.h"',
     'the model may not reach the service headers'),
    ('the model includes the BIOS', 'platform/pc/machine.h', '#include "platform/bios/bios.h"',
     'the model may not reach the service headers'),
    ('the model includes a front-end', 'platform/pc/machine.h', '#include "frontends/terminal/key_decoder.cpp"',
     'the model may not reach the front-ends'),
    ('the model includes the app', 'platform/pc/vga.h', '#include "app/main.cpp"', 'the model may not reach the app'),
    ('the model includes a tool', 'platform/pc/vga.h', '#include "tools/render_command.cpp"',
     'the model may not reach the tools'),
    ('the model includes the magazine', 'platform/pc/vga.h', '#include "screen/text_screen.h"',
     'the model may not reach the screen'),
    ('a front-end includes the magazine', 'frontends/terminal/key_decoder.cpp', '#include "screen/text_screen.h"',
     'the front-ends may not reach the screen'),
    ('a front-end includes the app', 'frontends/terminal/key_decoder.cpp', '#include "app/main.cpp"',
     'the front-ends may not reach the app'),
    ('the kit includes the shell', 'music/kit.h', '#include "shell/shell_state.h"', 'the kit may not reach the shell'),
    ('the kit includes the screen', 'music/kit.h', '#include "screen/text_screen.h"',
     'the kit may not reach the screen'),
    ('an include in angle brackets', 'shell/main_menu.cpp', '#include <platform/pc/machine.h>',
     'the shell may not reach the model'),
    ('the host files include the model', 'platform/host_files/whole_file.h', '#include "platform/pc/vga.h"',
     'the host files may not reach the model'),
    ('the magazine includes the host files', 'screen/text_screen.h', '#include "platform/host_files/whole_file.h"',
     'the screen may not reach the host files'),
    ('the shared words include the services', 'platform/common/ports.h', '#include "platform/platform.h"',
     'the shared words may not reach the service headers'),
    ("a front-end's benchmark includes the magazine", 'frontends/bench/render_bench.cpp',
     '#include "screen/text_screen.h"', 'the front-ends may not reach the screen'),
    ("the kit's fuzz target includes the shell", 'music/fuzz/play_fuzz.cpp', '#include "shell/shell_state.h"',
     'the kit may not reach the shell'),
    ('a harness reaches the model past its test helpers', 'music/fuzz/play_fuzz.cpp',
     '#include "platform/pc/vga.h"', 'the kit may not reach the model'),
]


def build_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)


def run_check(root):
    result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return result.returncode, result.stdout


class CheckLayersTest(unittest.TestCase):
    def test_the_allowed_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            build_tree(root, ALLOWED_TREE)
            code, out = run_check(root)
            self.assertEqual(code, 0, out)
            self.assertIn('0 layering faults', out)

    def test_every_planted_include_fails(self):
        for name, path, line, rule in PLANTED:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                files = dict(ALLOWED_TREE)
                files[path] = files[path] + line + '\n'
                build_tree(root, files)
                code, out = run_check(root)
                self.assertEqual(code, 1, f'{name}:\n{out}')
                self.assertIn(rule, out, name)

    def test_tests_may_include_the_test_helpers_and_the_model(self):
        with tempfile.TemporaryDirectory() as root:
            files = dict(ALLOWED_TREE)
            files['music/tests/kit_test.cpp'] = '#include "platform/testing/test_machine.h"\n#include "shell/x.h"\n'
            files['frontends/terminal/tests/demo_bench.cpp'] = '#include "screen/text_screen.h"\n'
            build_tree(root, files)
            code, out = run_check(root)
            self.assertEqual(code, 0, out)


if __name__ == '__main__':
    unittest.main()
