#!/usr/bin/env python3
"""Prints the include cycles among the window sources and fails when there is one.

A unit is a header with its sources: x.h, x.cpp and the x_*.cpp files that hold more of x's
functions (main_window_files.cpp belongs to main_window). Unit A depends on unit B when a file
of A includes B's header. Every strongly connected component of more than one unit is a cycle:
some file includes a file that, directly or not, includes it back.

Usage: include_cycles.py SRC_ROOT FOLDER...   (folders relative to SRC_ROOT, e.g. siftlab widgets)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units_of(root, folders):
    headers = {}  # path relative to root of a header -> unit name
    files = []
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if name.endswith('.h'):
                headers[f'{folder}/{name}'] = f'{folder}/{name[:-2]}'
            if name.endswith(('.h', '.cpp')):
                files.append(f'{folder}/{name}')
    stems = sorted(headers.values(), key=len, reverse=True)

    def unit_of(path):
        stem = path.rsplit('.', 1)[0]
        for s in stems:
            if stem == s or stem.startswith(s + '_'):
                return s
        return stem

    return headers, files, unit_of


def graph(root, folders):
    headers, files, unit_of = units_of(root, folders)
    edges = {}
    for path in files:
        unit = unit_of(path)
        edges.setdefault(unit, set())
        folder = path.split('/', 1)[0]
        with open(os.path.join(root, path), encoding='utf-8') as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            for candidate in (f'{folder}/{name}', name):
                if candidate in headers:
                    target = headers[candidate]
                    if target != unit:
                        edges[unit].add(target)
                    break
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm, iterative; components in discovery order."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                out.append(sorted(component))
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    root, folders = argv[1], argv[2:]
    edges = graph(root, folders)
    cycles = [c for c in strongly_connected(edges) if len(c) > 1]
    for c in cycles:
        print(f'include cycle of {len(c)} units:')
        for unit in c:
            inside = sorted(edges[unit] & set(c))
            print(f'  {unit} -> {", ".join(inside)}')
    if not cycles:
        print(f'no include cycle among {len(edges)} units of {", ".join(folders)}')
    return 1 if cycles else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
