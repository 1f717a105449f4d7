#!/usr/bin/env python3
"""Lays out the web build's site folder from the linker's output, as a host or a game portal
takes it:

- every file but the page (index.html) and the service worker (sw.js) carries a hash of its
  content in its name, so it can be cached for good and a new build never mixes with an old one;
- the sounds are files of their own, fetched after the first frame rather than packed with what
  the first frame needs;
- the page learns the build's file names, sizes and version from a map written into it; the
  service worker gets the same list to cache for offline play;
- a web app manifest with the game's icons, so the page installs to a phone's home screen;
- the loader scripts minified (where Debian's `terser` is installed);
- a brotli (where Debian's `brotli` is installed) and a gzip copy beside each file that
  compresses, which tools/web_serve.py sends to browsers that accept them;
- the checks portals run on upload: relative paths only, file names of letters, digits and
  `_-.`, and no file over 512 KB where that is possible (the wasm cannot be split: it is named
  in the report instead).

The linker's output (--stage) also holds later.js and later.data, the assets packed apart to be
fetched after the first frame.

usage: web_site.py --stage DIR --sounds DIR --icons DIR --worker FILE --out DIR [--stamp TEXT]
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

PORTAL_LIMIT = 512 * 1024
NAME_OK = re.compile(r'^[A-Za-z0-9_.-]+$')
COMPRESSIBLE = ('.html', '.js', '.wasm', '.data', '.webmanifest', '.json', '.wav')
THEME = '#8cc7f2'
BUILD_MARK = '/*{{LP_BUILD}}*/null'
HEAD_MARK = '<!--{{LP_HEAD}}-->'


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:12]


def hashed_name(stem, data, ext):
    return f'{stem}.{content_hash(data)}{ext}'


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def manifest_for(icons):
    return {
        'name': 'lipchain',
        'short_name': 'lipchain',
        'description': 'A one-finger runner: steer the lip chain to the finish.',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'portrait',
        'theme_color': THEME,
        'background_color': THEME,
        'icons': [{'src': name, 'sizes': f'{size}x{size}', 'type': 'image/png', 'purpose': 'any maskable'}
                  for size, name in icons],
    }


def minify_script(js, what):
    """The loader script with Debian's terser (compressed, names shortened): the linker leaves
    its long names in, and every byte of it comes before the first frame. `Module` keeps its
    name, since the page hands the loader its settings through it. Without terser, or where it
    fails, the script is kept as it is, and the build says so."""
    if not shutil.which('terser'):
        print(f'web site: no terser (Debian package terser); {what} is not minified', file=sys.stderr)
        return js
    env = dict(os.environ)
    # Debian's terser finds its own modules only here when another node is first on PATH.
    env['NODE_PATH'] = os.pathsep.join(p for p in (env.get('NODE_PATH'), '/usr/share/nodejs') if p)
    run = subprocess.run(['terser', '--compress', 'passes=2', '--mangle', 'reserved=[Module]',
                          '--toplevel'], input=js, capture_output=True, env=env)
    if run.returncode != 0 or not run.stdout:
        print(f'web site: terser failed on {what}, kept as it is: {run.stderr.decode(errors="replace")[:400]}',
              file=sys.stderr)
        return js
    return run.stdout


def precompress(path):
    """Writes PATH.gz and, with Debian's brotli, PATH.br; each only where it is smaller."""
    data = read(path)
    packed = gzip.compress(data, compresslevel=9, mtime=0)
    if len(packed) < len(data):
        with open(path + '.gz', 'wb') as f:
            f.write(packed)
    if shutil.which('brotli'):
        subprocess.run(['brotli', '--best', '--force', '--keep', '-o', path + '.br', path], check=True)
        if os.path.getsize(path + '.br') >= len(data):
            os.remove(path + '.br')


def portal_problems(site):
    """What a portal's upload check would refuse, as (file, problem) pairs."""
    problems = []
    for folder, _, files in os.walk(site):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), site)
            for part in rel.split(os.sep):
                if not NAME_OK.match(part):
                    problems.append((rel, 'name has characters other than letters, digits and _-.'))
            size = os.path.getsize(os.path.join(folder, name))
            if size > PORTAL_LIMIT and not name.endswith('.wasm'):
                problems.append((rel, f'{size} bytes, over 512 KB'))
    for page in ('index.html', 'sw.js'):
        text = read(os.path.join(site, page)).decode('utf-8', 'replace')
        for absolute in re.findall(r'(?:src|href)\s*=\s*["\'](/[^"\']*|[a-z]+://[^"\']*)', text):
            problems.append((page, f'refers to {absolute}, not a relative path'))
    return problems


def build(args):
    stage, out = args.stage, args.out
    js = minify_script(read(os.path.join(stage, 'lipchain.js')), 'lipchain.js')
    if args.stamp:
        js += f'\n// build {args.stamp}\n'.encode()
    wasm = read(os.path.join(stage, 'lipchain.wasm'))
    data = read(os.path.join(stage, 'lipchain.data'))
    files = {}  # site name -> bytes
    names = {'js': hashed_name('lipchain', js, '.js'), 'wasm': hashed_name('lipchain', wasm, '.wasm'),
             'data': hashed_name('lipchain', data, '.data')}
    files[names['js']], files[names['wasm']], files[names['data']] = js, wasm, data
    # What the page fetches after its first frame: the later assets and their loader.
    later_js = minify_script(read(os.path.join(stage, 'later.js')), 'later.js')
    later_data = read(os.path.join(stage, 'later.data'))
    names['laterJs'] = hashed_name('later', later_js, '.js')
    names['laterData'] = hashed_name('later', later_data, '.data')
    files[names['laterJs']], files[names['laterData']] = later_js, later_data

    sounds = {}
    if os.path.isdir(args.sounds):
        for name in sorted(os.listdir(args.sounds)):
            stem, ext = os.path.splitext(name)
            if ext not in ('.flac', '.wav') or not NAME_OK.match(name):
                continue
            body = read(os.path.join(args.sounds, name))
            site_name = 'sounds/' + hashed_name(stem, body, ext)
            sounds[stem] = site_name
            files[site_name] = body

    icons = []
    for size in (192, 512):
        body = read(os.path.join(args.icons, f'icon-{size}.png'))
        name = hashed_name(f'icon-{size}', body, '.png')
        icons.append((size, name))
        files[name] = body
    manifest = json.dumps(manifest_for(icons), indent=1).encode()
    names['manifest'] = hashed_name('lipchain', manifest, '.webmanifest')
    files[names['manifest']] = manifest

    version = content_hash('\n'.join(sorted(files)).encode())
    build_map = {'version': version, **names, 'sounds': sounds,
                 'sizes': {'wasm': len(wasm), 'data': len(data)},
                 'files': sorted(files)}

    page = read(os.path.join(stage, 'lipchain.html')).decode('utf-8')
    # The page loads the script itself, once the assets it unpacks have arrived.
    page = re.sub(r'<script[^>]*src="lipchain\.js"[^>]*></script>\s*', '', page)
    if BUILD_MARK not in page or HEAD_MARK not in page:
        sys.exit('web_site: the page template has lost its build or head marks')
    page = page.replace(BUILD_MARK, json.dumps(build_map, separators=(',', ':')))
    head = [f'<link rel="manifest" href="{names["manifest"]}">',
            f'<link rel="icon" type="image/png" sizes="192x192" href="{icons[0][1]}">',
            f'<link rel="apple-touch-icon" href="{icons[0][1]}">',
            # Started with the page: the script is run only once the assets are in.
            f'<link rel="preload" href="{names["js"]}" as="script">']
    page = page.replace(HEAD_MARK, '\n'.join(head))

    worker = read(args.worker).decode('utf-8')
    for mark, value in (('__LP_VERSION__', version), ('__LP_FILES__', json.dumps(sorted(files)))):
        if mark not in worker:
            sys.exit(f'web_site: the service worker template has lost {mark}')
        worker = worker.replace(mark, value)

    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, 'sounds'))
    files['index.html'] = page.encode()
    files['sw.js'] = worker.encode()
    for name, body in files.items():
        path = os.path.join(out, *name.split('/'))
        with open(path, 'wb') as f:
            f.write(body)
        if name.endswith(COMPRESSIBLE) or name == 'sw.js':
            precompress(path)
    if not shutil.which('brotli'):
        print('web site: no brotli (Debian package brotli); gzip copies only', file=sys.stderr)

    problems = portal_problems(out)
    for rel, problem in problems:
        print(f'web site: portal check: {rel}: {problem}', file=sys.stderr)
    if problems and args.strict:
        sys.exit(1)
    wasm_size = len(wasm)
    if wasm_size > PORTAL_LIMIT:
        print(f'web site: {names["wasm"]} is {wasm_size} bytes, over 512 KB; the program is one '
              'file and cannot be split', file=sys.stderr)
    print(f'web site: build {version}, {len(files)} files in {out}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--stage', required=True, help='the linker output: lipchain.html/.js/.wasm/.data')
    parser.add_argument('--sounds', required=True, help='the web sounds folder')
    parser.add_argument('--icons', required=True, help='icon-192.png and icon-512.png')
    parser.add_argument('--worker', required=True, help='the service worker template')
    parser.add_argument('--out', required=True)
    parser.add_argument('--stamp', help='marks the build as a new one without changing the game')
    parser.add_argument('--strict', action='store_true', help='fail on any portal check')
    build(parser.parse_args())


if __name__ == '__main__':
    main()
