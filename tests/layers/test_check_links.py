"""The link checker against small planted graphs."""

import os
import subprocess
import sys
import tempfile
import unittest

import check_links

GOOD = '''
velmora: velmora_app velmora_platform_gtk velmora_bridge
velmora_app: velmora_storage_save velmora_platform_secret_service
velmora_platform_gtk: nlohmann_json::nlohmann_json PkgConfig::WEBKITGTK PkgConfig::LIBNOTIFY PkgConfig::APPINDICATOR
velmora_platform_secret_service: PkgConfig::LIBSECRET
PemblorCredentials: pemblor_credentials_core PkgConfig::LIBSECRET
velmora_app_state: velmora_database
'''

# (planted line, the fault the checker must report)
CASES = [
    ('velmora_bridge: velmora_commands velmora_app', "velmora_bridge -> velmora_app: only ['velmora'] may link it"),
    ('velmora_launch: velmora_platform_gtk', "velmora_launch -> velmora_platform_gtk: only ['velmora'] may link it"),
    ('velmora_app: velmora_platform_fake', 'velmora_app -> velmora_platform_fake: only [] may link it'),
    ('velmora_platform_fake: PkgConfig::WEBKITGTK',
     'velmora_platform_fake -> PkgConfig::WEBKITGTK: a toolkit library outside the platform implementations'),
    ('velmora_credential_client: PkgConfig::LIBSECRET',
     'velmora_credential_client -> PkgConfig::LIBSECRET: a toolkit library outside the platform implementations'),
]


class CheckLinks(unittest.TestCase):
    def test_a_good_graph_passes(self):
        self.assertEqual(check_links.violations(check_links.read_graph(GOOD)), [])

    def test_each_planted_link_is_reported(self):
        for line, fault in CASES:
            with self.subTest(line=line):
                graph = check_links.read_graph(GOOD)
                graph.update(check_links.read_graph(line))
                self.assertEqual(check_links.violations(graph), [fault])

    def test_the_program_fails_on_a_wrong_link_and_refuses_a_file_that_is_no_graph(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'graph.txt')

            def run(text):
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)
                done = subprocess.run([sys.executable, check_links.__file__, path], capture_output=True, text=True)
                return done.returncode, done.stdout

            self.assertEqual(run(GOOD), (0, ''))
            self.assertEqual(run(GOOD + CASES[0][0] + '\n'), (1, CASES[0][1] + '\n'))
            self.assertEqual(run(''), (2, ''))


if __name__ == '__main__':
    unittest.main()
