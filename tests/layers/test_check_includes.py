"""The include checker against small planted trees."""

import os
import subprocess
import sys
import tempfile
import unittest

import check_includes

UPWARD = 'includes the {} layer above it'
TOOLKIT = 'includes a toolkit header outside the platform implementations'

# (file, its line, the faults the checker must report for it)
CASES = [
    # The layers above the modules.
    ('src/launch/launch_flags.hpp', '#include "app/setup.hpp"', [UPWARD.format('app/')]),
    ('src/storage/load/x.cpp', '#include "main/run_app.hpp"', [UPWARD.format('main/')]),
    ('src/storage/load/x.cpp', '#include "../../app/setup.hpp"', [UPWARD.format('app/')]),
    ('src/storage/x.hpp', '  #  include <app/setup.hpp>', [UPWARD.format('app/')]),
    ('src/app/x.cpp', '#include "../main/run_app.hpp"', [UPWARD.format('main/')]),
    ('src/app/setup.cpp', '#include "main/run_app.hpp"', [UPWARD.format('main/')]),
    ('src/platform/gtk/x.cpp', '#include "app/setup.hpp"', [UPWARD.format('app/')]),
    ('credentials/main.cpp', '#include "app/setup.hpp"', [UPWARD.format('app/')]),
    ('src/app/register_commands.cpp', '#include "app/setup.hpp"', []),
    ('src/main/run_app.cpp', '#include "app/setup.hpp"', []),
    ('src/main/main.cpp', '#include "main/run_app.hpp"', []),
    ('tools/harness/main.cpp', '#include "app/setup.hpp"', []),
    ('tests/unit/app/setup_test.cpp', '#include "main/run_app.hpp"', []),
    ('src/app_state/app_state.hpp', '#include "app_state/startup_health.hpp"', []),
    ('src/storage/x.cpp', '#include <main.h>', []),
    ('src/storage/x.cpp', '// #include "app/setup.hpp"', []),
    # Toolkit headers.
    ('src/lib/x.cpp', '#include <glib.h>', [TOOLKIT]),
    ('src/bridge/x.cpp', '#include<gio/gio.h>', [TOOLKIT]),
    ('src/commands/x.hpp', '#include <X11/Xlib.h>', [TOOLKIT]),
    ('src/storage/x.cpp', '#include "gdk/gdkx.h"', [TOOLKIT]),
    ('src/main/run_app.cpp', '#include <gtk/gtk.h>', [TOOLKIT]),
    ('src/platform/shell.hpp', '#include <webkit2/webkit2.h>', [TOOLKIT]),
    ('src/platform/fake/fake_shell.cpp', '#include <glib-object.h>', [TOOLKIT]),
    ('src/platform/desktop/x.cpp', '#include <libnotify/notify.h>', [TOOLKIT]),
    ('src/credential_client/x.cpp', '#include <libsecret/secret.h>', [TOOLKIT]),
    ('credentials/helper_flow.cpp', '#include <gobject/gobject.h>', [TOOLKIT]),
    ('tools/harness/main.cpp', '#include <libayatana-appindicator/app-indicator.h>', [TOOLKIT]),
    ('src/platform/gtk/tray_gtk.cpp', '#include <libayatana-appindicator/app-indicator.h>', []),
    ('src/platform/gtk/web_window.cpp', '#include <webkit2/webkit2.h>', []),
    ('src/platform/secret_service/x.cpp', '#include <libsecret/secret.h>', []),
    ('credentials/secret_service_keychain.cpp', '#include <libsecret/secret.h>', []),
    ('tests/unit/shell_desktop/x.cpp', '#include <gtk/gtk.h>', []),
    ('src/lib/x.cpp', '#include <gtest/gtest.h>', []),
    ('src/lib/x.cpp', '#include <glibc_guard.h>', []),
    ('src/lib/notes.txt', '#include <gtk/gtk.h>', []),
]


THROUGH = 'includes {}, which brings in a toolkit header'

# (planted files with their one include each, the faults the checker must report)
TREES = [
    ({'src/platform/gtk/pixbuf.hpp': '#include <gdk-pixbuf/gdk-pixbuf.h>',
      'src/main/run_app.cpp': '#include "platform/gtk/pixbuf.hpp"'},
     ['src/main/run_app.cpp:3: ' + THROUGH.format('src/platform/gtk/pixbuf.hpp') +
      ': #include "platform/gtk/pixbuf.hpp"']),
    ({'src/platform/gtk/shell_impl.hpp': '#include <webkit2/webkit2.h>',
      'src/platform/gtk/window.hpp': '#include "platform/gtk/shell_impl.hpp"',
      'src/bridge/window_ops.cpp': '#include "../platform/gtk/window.hpp"'},
     ['src/bridge/window_ops.cpp:3: ' + THROUGH.format('src/platform/gtk/window.hpp') +
      ': #include "../platform/gtk/window.hpp"']),
    ({'credentials/secret_service_keychain.hpp': '#include <libsecret/secret.h>',
      'credentials/helper_flow.cpp': '#include "credentials/secret_service_keychain.hpp"'},
     ['credentials/helper_flow.cpp:3: ' + THROUGH.format('credentials/secret_service_keychain.hpp') +
      ': #include "credentials/secret_service_keychain.hpp"']),
    ({'src/platform/gtk/gtk_shell.hpp': '#include "platform/shell.hpp"',
      'src/platform/shell.hpp': '#include "platform/windows.hpp"',
      'src/main/run_app.cpp': '#include "platform/gtk/gtk_shell.hpp"'},
     []),
    ({'src/lib/a.hpp': '#include "lib/b.hpp"', 'src/lib/b.hpp': '#include "lib/a.hpp"'}, []),
]


def plant(root, path, line):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write('#pragma once\n\n' + line + '\n')


class CheckIncludes(unittest.TestCase):
    def test_each_planted_include_is_judged(self):
        for path, line, faults in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                plant(root, path, line)
                expected = [f'{path}:3: {fault}: {line.strip()}' for fault in faults]
                self.assertEqual(check_includes.violations(root), expected)

    def test_toolkit_headers_are_followed_through_our_own_headers(self):
        for files, expected in TREES:
            with self.subTest(files=files), tempfile.TemporaryDirectory() as root:
                for path, line in files.items():
                    plant(root, path, line)
                self.assertEqual(check_includes.violations(root), expected)

    def test_the_program_fails_on_a_wrong_include_among_good_ones(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, 'src/app/setup.hpp', '#include "commands/app_handle.hpp"')
            plant(root, 'src/lib/paths.cpp', '#include "lib/paths.hpp"')
            program = [sys.executable, check_includes.__file__, root]
            clean = subprocess.run(program, capture_output=True, text=True)
            self.assertEqual((clean.returncode, clean.stdout), (0, ''))

            plant(root, 'src/launch/launch_flags.hpp', '#include "app/setup.hpp"')
            planted = subprocess.run(program, capture_output=True, text=True)
            self.assertEqual(planted.returncode, 1)
            self.assertEqual(planted.stdout,
                             'src/launch/launch_flags.hpp:3: includes the app/ layer above it: '
                             '#include "app/setup.hpp"\n')


if __name__ == '__main__':
    unittest.main()
