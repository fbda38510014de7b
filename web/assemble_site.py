#!/usr/bin/env python3
"""Assembles the browser edition's site from the page files, the wasm build and the
resources of a desktop build.

Pictures and sounds are served as plain files, fetched when the game first shows or
plays them. Everything else the program reads (messages, settings, lists, packages)
goes into one bundle, resources.bin with its index resources.json, that the page
writes into the program's file system before starting. Sounds are in the bundle too,
cut to their headers: the game times a sound from its header.

Every file but the few a visitor's browser must ask for by a fixed name (the page,
resources.json, the service worker, the manifest) is written under a name carrying
a digest of its content, so a server may let browsers keep it for a year and a new
build is new files, never a stale copy. Text files get .gz and .br copies beside
them for servers that send pre-compressed files.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess

PICTURE = ('.png', '.jpg', '.jpeg')
SOUND = ('.wav', '.ogg', '.mp3')
# What of a sound the program reads: a WAV file up to its samples (the format and
# the data chunk's length time it), another kind its first bytes.
SOUND_HEAD = 4096
# Page files as they sit in web/; all but the fixed-name ones get versioned names.
VERSIONED_PAGE_FILES = ('dustvale-page.js', 'painter.js', 'text-setter.js', 'page-texts.js',
                        'page.css')
FIXED_NAMES = ('index.html', 'manifest.webmanifest', 'service-worker.js', 'resources.json')
PROGRAM = ('dustvale.js', 'dustvale.wasm')
# What a server should send compressed (the wasm and the bundle shrink to a third).
COMPRESSED = ('.html', '.js', '.css', '.json', '.webmanifest', '.wasm', '.bin', '.txt')
DIGEST_CHARS = 12


def walk(root):
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            full = os.path.join(folder, name)
            yield os.path.relpath(full, root).replace(os.sep, '/'), full


def file_digest(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()


def sound_head(data):
    """A WAV file's bytes up to the start of its samples (the data chunk's header
    included), or the first SOUND_HEAD bytes of anything else."""
    if len(data) >= 12 and data[:4] == b'RIFF' and data[8:12] == b'WAVE':
        at = 12
        while at + 8 <= len(data):
            size = int.from_bytes(data[at + 4:at + 8], 'little')
            if data[at:at + 4] == b'data':
                return data[:at + 8]
            at += 8 + size + (size & 1)
    return data[:SOUND_HEAD]


def versioned(rel, digest):
    stem, ext = os.path.splitext(rel)
    return f'{stem}.{digest[:DIGEST_CHARS]}{ext}'


def place(src, dst, link=False):
    """Puts src at dst: a versioned name never changes content, so a file already
    there is kept."""
    if os.path.lexists(dst):
        return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    if link:
        os.symlink(os.path.abspath(src), dst)
    else:
        shutil.copy2(src, dst)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.islink(path):
        os.remove(path)
    with open(path, 'wb') as f:
        f.write(data)


def brotli_bytes(data):
    try:
        import brotli  # Debian's python3-brotli, where this Python sees it
        return brotli.compress(data, quality=11)
    except ImportError:
        return subprocess.run(['brotli', '-c', '-q', '11'], input=data, check=True,
                              stdout=subprocess.PIPE).stdout


def compress_beside(path):
    """Writes path.gz and path.br unless they are newer than the file already."""
    mtime = os.path.getmtime(path)
    if all(os.path.exists(path + s) and os.path.getmtime(path + s) >= mtime
           for s in ('.gz', '.br')):
        return
    with open(path, 'rb') as f:
        data = f.read()
    write(path + '.gz', gzip.compress(data, compresslevel=9, mtime=0))
    write(path + '.br', brotli_bytes(data))


def program_files(folder):
    """The program's two files in `folder`: a build's plain names, or a built site's
    versioned ones (test sites reuse a site's program)."""
    listing = os.path.join(folder, 'resources.json')
    if not os.path.exists(os.path.join(folder, PROGRAM[1])) and os.path.exists(listing):
        with open(listing) as f:
            names = json.load(f)['program']
        return {name: os.path.join(folder, names[name]) for name in PROGRAM}
    return {name: os.path.join(folder, name) for name in PROGRAM}


def remove_stale(site, keep):
    """Drops what earlier builds left: files under versioned names no longer used."""
    for rel, full in list(walk(site)):
        base = rel[:-3] if rel.endswith(('.gz', '.br')) else rel
        if base not in keep:
            os.remove(full)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--page', required=True)
    ap.add_argument('--resources', required=True)
    ap.add_argument('--site', required=True)
    ap.add_argument('--version', required=True)
    ap.add_argument('--program', required=True,
                    help='folder of dustvale.js and dustvale.wasm (or a built site)')
    ap.add_argument('--settings', help='settings file to ship instead of the resources\' own')
    ap.add_argument('--link', action='store_true',
                    help='link the served files instead of copying them (test sites)')
    a = ap.parse_args()
    os.makedirs(a.site, exist_ok=True)
    keep = set(FIXED_NAMES)
    digests = []  # (site name, digest of the whole file): the worker's version

    def publish(src, rel, link=a.link):
        digest = file_digest(src)
        name = versioned(rel, digest)
        place(src, os.path.join(a.site, name), link)
        keep.add(name)
        digests.append((name, digest))
        return name

    names = {}  # resource path -> served name
    bundle = bytearray()
    index = []
    for rel, full in walk(a.resources):
        ext = os.path.splitext(rel)[1].lower()
        if ext in PICTURE or ext in SOUND:
            names[rel] = publish(full, 'resources/' + rel)
        if ext in PICTURE:
            continue
        if a.settings and rel == 'settings/dustvale.toml':
            full = a.settings
        with open(full, 'rb') as f:
            data = sound_head(f.read(1 << 16)) if ext in SOUND else f.read()
        index.append({'path': rel, 'offset': len(bundle), 'size': len(data)})
        bundle += data
    bundle_digest = hashlib.sha256(bundle).hexdigest()
    bundle_name = versioned('resources.bin', bundle_digest)
    if not os.path.exists(os.path.join(a.site, bundle_name)):
        write(os.path.join(a.site, bundle_name), bytes(bundle))
    keep.add(bundle_name)
    digests.append((bundle_name, bundle_digest))

    page = {name: publish(os.path.join(a.page, name), name, link=False)
            for name in VERSIONED_PAGE_FILES}
    icon = publish(os.path.join(a.resources, 'icons', 'hicolor', '256x256', 'apps', 'dustvale.png'),
                   'icon-256.png', link=False)
    program = {name: publish(path, name) for name, path in program_files(a.program).items()}

    with open(os.path.join(a.page, 'index.html')) as f:
        html = f.read()
    for plain, name in {**page, **program, 'icon-256.png': icon, 'resources.bin': bundle_name}.items():
        html = html.replace(f'"{plain}"', f'"{name}"')
    with open(os.path.join(a.page, 'manifest.webmanifest')) as f:
        manifest = f.read().replace('"icon-256.png"', f'"{icon}"')
    for name, text in (('index.html', html), ('manifest.webmanifest', manifest)):
        write(os.path.join(a.site, name), text.encode())
        digests.append((name, hashlib.sha256(text.encode()).hexdigest()))

    # The offline copy's version: a digest of every file it caches, whole, so a build
    # that changes any of them (a picture, a sound, a line of the page) is a new worker.
    version = hashlib.sha256('\n'.join(f'{n} {d}' for n, d in sorted(digests)).encode())
    shell = ['./', 'index.html', 'manifest.webmanifest', *page.values(), icon,
             *program.values(), bundle_name]
    listing = {'version': a.version + '-' + version.hexdigest()[:DIGEST_CHARS],
               'files': index, 'bundle': bundle_name, 'program': program, 'names': names,
               'programBytes': os.path.getsize(os.path.join(a.site, program['dustvale.wasm'])),
               'served': sorted(names.values()), 'shell': shell}
    write(os.path.join(a.site, 'resources.json'),
          json.dumps(listing, separators=(',', ':'), ensure_ascii=False).encode())
    with open(os.path.join(a.page, 'service-worker.js')) as f:
        worker = f.read().replace('@VERSION@', listing['version'])
    write(os.path.join(a.site, 'service-worker.js'), worker.encode())

    remove_stale(a.site, keep)
    # Test sites (linked) are served by the tests' own server, which sends files as
    # they are.
    if not a.link:
        for name in keep:
            if name.endswith(COMPRESSED):
                compress_beside(os.path.join(a.site, name))


if __name__ == '__main__':
    main()
