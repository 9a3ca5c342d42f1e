#!/usr/bin/env python3
"""Checks that each module includes only the modules it lists in CMakeLists.txt, and that the
listed graph has no cycles. A module is one uc_module(...) line: a name, a folder and the
libraries it links. Exits 1 with one line per fault; --dot prints the graph instead."""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))


def read_modules():
    text = open(os.path.join(ROOT, 'CMakeLists.txt')).read()
    mods = {}
    for m in re.finditer(r'^uc_module\(\s*(\S+)\s+(\S+)(.*?)\)\s*$', text, re.M):
        name, folder, rest = m.group(1), m.group(2), m.group(3)
        mods[name] = (folder, [w for w in rest.split() if w.startswith('uc_')])
    return mods


def owner(path, folders):
    best = None
    for name, folder in folders.items():
        prefix = folder + '/'
        if path.startswith(prefix) and (folder != 'game' or path.count('/') == 1):
            if best is None or len(folder) > len(folders[best]):
                best = name
    return best


def main():
    mods = read_modules()
    folders = {n: f for n, (f, _) in mods.items()}
    faults = []
    used = {n: set() for n in mods}
    for name, (folder, deps) in mods.items():
        base = os.path.join(ROOT, folder)
        for dirpath, _, files in os.walk(base):
            for f in files:
                if not f.endswith(('.h', '.cpp')):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, f), ROOT)
                if owner(rel, folders) != name:
                    continue
                for n, line in enumerate(open(os.path.join(ROOT, rel), errors='replace'), 1):
                    inc = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if not inc:
                        continue
                    target = owner(inc.group(1), folders)
                    if target is None or target == name:
                        continue
                    used[name].add(target)
                    if target not in deps:
                        faults.append(f'{rel}:{n}: {name} includes {inc.group(1)} of {target}, '
                                      f'which its uc_module line does not list')
    # Cycles in the listed graph.
    state = {}

    def visit(n, stack):
        state[n] = 1
        for d in mods[n][1]:
            if d not in mods:
                continue
            if state.get(d) == 1:
                faults.append('cycle: ' + ' -> '.join(stack[stack.index(d):] + [d]))
            elif d not in state:
                visit(d, stack + [d])
        state[n] = 2

    for n in mods:
        if n not in state:
            visit(n, [n])
    if '--dot' in sys.argv:
        for n in mods:
            print(f'{n}: {" ".join(sorted(used[n]))}')
        return 0
    for f in faults:
        print(f)
    if faults:
        print(f'module graph: {len(faults)} fault(s)', file=sys.stderr)
        return 1
    print(f'module graph: {len(mods)} modules, each includes only what it lists, no cycles')
    return 0


if __name__ == '__main__':
    sys.exit(main())
