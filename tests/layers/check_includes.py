#!/usr/bin/env python3
"""The include directions of the native tree.

Two rules, checked on every C and C++ source under src/, credentials/, tools/, bench/ and fuzz/ of
the given root (tests/ may include anything):
  - upward: modules under src/ never include the headers of src/app or src/main; src/app may
    include its own, src/main both. The keychain helper (credentials/) is a program of its own and
    includes neither. tools/, bench/ and fuzz/ drive the application and may.
  - toolkit: GTK, GDK, WebKit, GLib/GIO/GObject, libsoup, libsecret, libnotify, appindicator and X11
    headers appear only in the real platform implementations (src/platform/gtk/,
    src/platform/secret_service/) and in the helper's own keychain backend; the platform
    interfaces, the fake platform and tools/, bench/ and fuzz/ stay free of them, also through
    headers of ours that include them.

Usage: check_includes.py ROOT. Prints one line per wrong include and exits 1 when there is any.
"""

import os
import posixpath
import re
import sys

import layer_check

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = ('.c', '.cc', '.cpp', '.cxx', '.h', '.hh', '.hpp', '.hxx', '.ipp', '.inl', '.hpp.in')
SCANNED = ('src/', 'credentials/', 'tools/', 'bench/', 'fuzz/')
SKIPPED_FOLDERS = {'node_modules', '.git'}

# Which folders may include the headers of each upper layer.
UPPER_LAYERS = {
    'app': ('src/app/', 'src/main/', 'tools/', 'bench/', 'fuzz/'),
    'main': ('src/main/', 'tools/', 'bench/', 'fuzz/'),
}

TOOLKIT_HEADERS = (
    'gtk/', 'gtkmm.h', 'gtkmm/', 'gdk/', 'gdk-pixbuf/', 'gdkmm/', 'atk/', 'pango/', 'cairo.h', 'cairo/',
    'webkit2/', 'webkit/', 'JavaScriptCore/', 'jsc/', 'libsoup/',
    'glib.h', 'glib/', 'glib-object.h', 'glib-unix.h', 'glibmm.h', 'glibmm/', 'gmodule.h', 'gio/', 'giomm.h',
    'giomm/', 'gobject/', 'json-glib/',
    'libsecret/', 'libnotify/', 'libayatana-appindicator/', 'libappindicator/',
    'X11/', 'xcb/',
)
TOOLKIT_HOMES = (
    'src/platform/gtk/',
    'src/platform/secret_service/',
    'credentials/secret_service_keychain.',
)


def included_path(source, header, quoted):
    """The included header as a path from the root when it is one of ours, else as written."""
    if quoted and header.startswith(('./', '../')):
        resolved = posixpath.normpath(posixpath.join(posixpath.dirname(source), header))
        return resolved[len('src/'):] if resolved.startswith('src/') else resolved
    return posixpath.normpath(header)


def read_includes(root, source):
    """(line number, line, included path) of each include of `source`."""
    includes = []
    with open(os.path.join(root, source), encoding='utf-8', errors='replace') as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                target = included_path(source, match.group(2).strip(), match.group(1) == '"')
                includes.append((number, line.strip(), target))
    return includes


class Tree:
    """The scanned sources of a root with their includes."""

    def __init__(self, root):
        self.includes = {source: read_includes(root, source) for source in source_files(root)}
        self._reaches_toolkit = {}

    def own_header(self, target):
        """The scanned file an include names, if it is one: from src/, else from the root."""
        for candidate in ('src/' + target, target):
            if candidate in self.includes:
                return candidate
        return None

    def reaches_toolkit(self, source):
        """Whether `source` includes a toolkit header, itself or through headers of ours."""
        if source not in self._reaches_toolkit:
            self._reaches_toolkit[source] = False  # an include cycle adds nothing
            for _, _, target in self.includes[source]:
                header = self.own_header(target)
                if target.startswith(TOOLKIT_HEADERS) or (header is not None and self.reaches_toolkit(header)):
                    self._reaches_toolkit[source] = True
                    break
        return self._reaches_toolkit[source]

    def include_faults(self, source, target):
        faults = []
        layer = target.split('/', 1)[0]
        if layer in UPPER_LAYERS and '/' in target and not source.startswith(UPPER_LAYERS[layer]):
            faults.append(f'includes the {layer}/ layer above it')
        if not source.startswith(TOOLKIT_HOMES):
            header = self.own_header(target)
            if target.startswith(TOOLKIT_HEADERS):
                faults.append('includes a toolkit header outside the platform implementations')
            elif header is not None and self.reaches_toolkit(header):
                faults.append(f'includes {header}, which brings in a toolkit header')
        return faults


def source_files(root):
    for top in SCANNED:
        folder = os.path.join(root, top)
        for path, folders, files in os.walk(folder):
            folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield posixpath.relpath(os.path.join(path, name), root).replace(os.sep, '/')


def violations(root):
    """Every wrong include under `root`, as "path:line: fault: #include ..." texts."""
    tree = Tree(root)
    return [f'{source}:{number}: {fault}: {line}'
            for source, includes in tree.includes.items()
            for number, line, target in includes
            for fault in tree.include_faults(source, target)]


def read_root(root):
    if not os.path.isdir(os.path.join(root, 'src')):
        print(f'{root}: no src/ folder', file=sys.stderr)
        return None
    return root


def main(argv):
    return layer_check.run(argv, __doc__, read_root, violations)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
