#!/usr/bin/env python3
"""The link directions of the native libraries and programs.

Reads the direct link dependencies of every target under src/ and credentials/, one
"target: dependency dependency ..." line each (written by this folder's CMakeLists.txt), and checks:
  - velmora_app, the layer that knows every module, is linked only by the program velmora;
  - the toolkit libraries (WebKitGTK with GTK, libnotify, appindicator, libsecret) are linked only
    by the real platform implementations and by the keychain helper;
  - the real window shell is linked only by the program, the fake one by none of them.

Usage: check_links.py GRAPH. Prints one line per wrong link and exits 1 when there is any.
"""

import sys

import layer_check

TOOLKIT = {'PkgConfig::WEBKITGTK', 'PkgConfig::LIBNOTIFY', 'PkgConfig::APPINDICATOR', 'PkgConfig::LIBSECRET'}
TOOLKIT_USERS = {'velmora_platform_gtk', 'velmora_platform_secret_service', 'PemblorCredentials'}

# A library and the only targets that may link it.
ONLY_LINKED_BY = {
    'velmora_app': {'velmora'},
    'velmora_platform_gtk': {'velmora'},
    'velmora_platform_fake': set(),
}


def read_graph(text):
    graph = {}
    for line in text.splitlines():
        if line.strip():
            target, _, dependencies = line.partition(':')
            graph[target.strip()] = dependencies.split()
    return graph


def violations(graph):
    """Every wrong link of `graph` ({target: [direct dependencies]}), as "target -> dependency: fault"."""
    found = []
    for target, dependencies in sorted(graph.items()):
        for dependency in dependencies:
            if dependency in ONLY_LINKED_BY and target not in ONLY_LINKED_BY[dependency]:
                found.append(f'{target} -> {dependency}: only {sorted(ONLY_LINKED_BY[dependency])} may link it')
            if dependency in TOOLKIT and target not in TOOLKIT_USERS:
                found.append(f'{target} -> {dependency}: a toolkit library outside the platform implementations')
    return found


def read_graph_file(path):
    with open(path, encoding='utf-8') as f:
        graph = read_graph(f.read())
    if 'velmora_app' not in graph:
        print(f'{path}: velmora_app is missing: not a link graph of this tree', file=sys.stderr)
        return None
    return graph


def main(argv):
    return layer_check.run(argv, __doc__, read_graph_file, violations)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
