#!/usr/bin/env python3
"""Writes cmake/unitygroups.cmake: the sources of each library and test
program that compile together as one translation unit.

Usage: scripts/unitygroups.py [BUILD]   (a test build configured without the
groups, build/unitygroups by default: the script configures it as
scripts/test.sh does, with -DKYV_UNITY=OFF, and builds only its precompiled
and generated headers)

Most of a test source's compile time is the code the toolkit's and
GoogleTest's templates generate in it, and every source generates it anew;
a group of sources compiled as one generates it once. Sources join a group
only when that cannot change what they mean:
- no two of them define a name of their own at file scope (a function, a
  type, a constant or a variable), so no call can reach a neighbour's helper
  by overloading and no definition collides;
- at most one of them leaks into what follows it (a #define, #undef or a
  using-directive at file scope), and that one comes last;
- none declares a QObject (moc reads those sources one by one);
- the group compiles (checked here, split in halves until it does).
A source in no group compiles alone, so a new file needs nothing; a file
changed so that its group no longer compiles needs this script run again.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GROUP_SIZE = 8

DEF_PATTERNS = [
    # A function defined or declared at file scope: a return type, then the name.
    re.compile(r'^(?:(?:static|inline|constexpr|extern|template\s*<[^>]*>)\s+)*'
               r'[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([A-Za-z_]\w*)\s*\(', re.M),
    # A type.
    re.compile(r'^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)', re.M),
    re.compile(r'^using\s+([A-Za-z_]\w*)\s*=', re.M),
    re.compile(r'^typedef\s+[^;]*?\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*;', re.M),
    # A constant or variable.
    re.compile(r'^(?:(?:static|const|constexpr|inline|thread_local)\s+)+[\w:<>,\s\*&]*?\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])*\s*(?:=|\{|;)', re.M),
    re.compile(r'^[A-Za-z_][\w:<>,\*&]*(?:\s+[\w:<>,\*&]+)*\s+\**([A-Za-z_]\w*)\s*(?:\[[^\]]*\])*\s*(?:=|\{)[^(]*$', re.M),
]
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST',
            'INSTANTIATE_TEST_SUITE_P', 'operator', 'namespace', 'main'}
LEAKS = re.compile(r'^\s*(#\s*define|#\s*undef|using\s+namespace|#\s*pragma(?!\s+once))', re.M)
# moc and uic read these sources one by one.
QOBJECT = re.compile(r'Q_OBJECT|Q_GADGET|#\s*include\s*"(?:[^"]*\.moc|moc_[^"]*|ui_[^"]*)"')


def own_names(text):
    names = set()
    for pattern in DEF_PATTERNS:
        for m in pattern.finditer(text):
            name = m.group(1)
            if name not in KEYWORDS:
                names.add(name)
    return names


def target_of(entry):
    out = entry['output'] if 'output' in entry else entry['command'].split(' -o ')[1].split()[0]
    m = re.search(r'CMakeFiles/([^/]+)\.dir/', out)
    return m.group(1) if m else None


def unity_text(files):
    return ''.join('#include "%s"\n' % f for f in files)


def compiles(command, directory, files, scratch):
    fd, path = tempfile.mkstemp(suffix='.cpp', dir=scratch)
    with os.fdopen(fd, 'w') as f:
        f.write(unity_text(files))
    cmd = command.split(' -o ')[0] + ' -fsyntax-only ' + path
    cmd = cmd.replace(' -c ', ' ')
    ok = subprocess.run(cmd, shell=True, capture_output=True, cwd=directory).returncode == 0
    os.remove(path)
    return ok


def settle(command, directory, group, scratch):
    """The group split in halves until every part compiles; single files drop out."""
    if len(group) < 2:
        return []
    if compiles(command, directory, group, scratch):
        return [group]
    half = len(group) // 2
    return settle(command, directory, group[:half], scratch) + settle(command, directory, group[half:], scratch)


def prepare(build):
    if not os.path.exists(os.path.join(build, 'build.ninja')):
        subprocess.run(['cmake', '-S', TOP, '-B', build, '-G', 'Ninja', '-DCMAKE_C_COMPILER=clang',
                        '-DCMAKE_CXX_COMPILER=clang++', '-DCMAKE_BUILD_TYPE=Debug', '-DKYV_SANITIZE=ON',
                        '-DKYV_TESTS=ON', '-DKYV_BENCH=ON', '-DKYV_UNITY=OFF',
                        '-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1', '-DCMAKE_C_FLAGS_DEBUG=-g1 -O1'],
                       check=True, stdout=subprocess.DEVNULL)
    if 'KYV_UNITY:BOOL=ON' in open(os.path.join(build, 'CMakeCache.txt')).read():
        sys.exit('unitygroups: %s compiles the groups; it needs a build configured with -DKYV_UNITY=OFF' % build)
    targets = subprocess.run(['ninja', '-C', build, '-t', 'targets', 'all'], check=True, capture_output=True,
                             text=True).stdout.splitlines()
    wanted = [t.split(':')[0] for t in targets
              if t.split(':')[0].endswith('.pch') or t.split(':')[0].endswith('_autogen')]
    subprocess.run(['ninja', '-C', build] + wanted, check=True, stdout=subprocess.DEVNULL)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, 'build', 'unitygroups'))
    prepare(build)
    entries = json.load(open(os.path.join(build, 'compile_commands.json')))
    # The build may be of another clone: names are taken relative to its tree.
    source = TOP
    for line in open(os.path.join(build, 'CMakeCache.txt')):
        if line.startswith('CMAKE_HOME_DIRECTORY:'):
            source = line.split('=', 1)[1].strip()
    by_target = {}
    commands = {}
    for e in entries:
        f = os.path.abspath(os.path.join(e['directory'], e['file']))
        t = target_of(e)
        if not t or not f.endswith('.cpp') or not f.startswith(source + os.sep):
            continue
        rel = os.path.relpath(f, source)
        if not (rel.startswith('src/') or rel.startswith('tests/')) or rel.startswith('tests/support/'):
            continue
        # This tree's copy is the one read and grouped.
        f = os.path.join(TOP, rel)
        if not os.path.exists(f):
            continue
        by_target.setdefault(t, []).append(f)
        commands[t] = (e['command'], e['directory'])
    proposals = []
    for t in sorted(by_target):
        files = sorted(set(by_target[t]))
        groups, current, names, leaky = [], [], set(), None
        for f in files:
            text = open(f, encoding='utf-8', errors='replace').read()
            if QOBJECT.search(text):
                continue
            own = own_names(text)
            leaks = bool(LEAKS.search(text))
            full = len(current) + (1 if leaky else 0) >= GROUP_SIZE
            if full or (own & names) or (leaks and leaky):
                if current or leaky:
                    groups.append(current + ([leaky] if leaky else []))
                current, names, leaky = [], set(), None
            names |= own
            if leaks:
                leaky = f
            else:
                current.append(f)
        if current or leaky:
            groups.append(current + ([leaky] if leaky else []))
        for g in groups:
            if len(g) > 1:
                proposals.append((t, g))
    scratch = tempfile.mkdtemp(prefix='unitygroups-')
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        settled = list(pool.map(lambda p: (p[0], settle(*commands[p[0]], p[1], scratch)), proposals))
    out = ['# Written by scripts/unitygroups.py: sources compiled together as one',
           '# translation unit (kyv_unity in the top CMakeLists.txt). Run it again',
           '# when a group stops compiling; a source in no group compiles alone.']
    count = 0
    for t, groups in settled:
        for g in groups:
            count += 1
            out.append('kyv_unity_group(%s\n    %s)' % (t, '\n    '.join(os.path.relpath(f, TOP) for f in g)))
    with open(os.path.join(TOP, 'cmake', 'unitygroups.cmake'), 'w') as f:
        f.write('\n'.join(out) + '\n')
    alone = sum(len(v) for v in by_target.values()) - sum(len(g) for _, gs in settled for g in gs)
    print('unitygroups: %d groups, %d sources alone' % (count, alone))


if __name__ == '__main__':
    main()
