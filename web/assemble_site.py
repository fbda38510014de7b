#!/usr/bin/env python3
"""Assembles the browser edition's site from the page files, the wasm build and the
resources of a desktop build.

Pictures and sounds are served as plain files, fetched when the game first shows or
plays them. Everything else the program reads (messages, settings, lists, packages)
goes into one bundle, resources.bin with its index resources.json, that the page
writes into the program's file system before starting. Sounds are in the bundle too,
cut to their first bytes: the game times a sound from its header.
"""
import argparse
import hashlib
import json
import os
import shutil

PICTURE = ('.png', '.jpg', '.jpeg')
SOUND = ('.wav', '.ogg', '.mp3')
# Enough for every header and chunk before the samples of the game's WAV files.
SOUND_HEAD = 4096
PAGE_FILES = ('index.html', 'dustvale-page.js', 'painter.js', 'text-setter.js',
              'manifest.webmanifest', 'page.css')


def walk(root):
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            full = os.path.join(folder, name)
            yield os.path.relpath(full, root).replace(os.sep, '/'), full


def copy_if_changed(src, dst, link=False):
    if link:
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if not os.path.lexists(dst):
            os.symlink(os.path.abspath(src), dst)
        return
    if os.path.exists(dst) and os.path.getsize(dst) == os.path.getsize(src) and \
            os.path.getmtime(dst) >= os.path.getmtime(src):
        return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copy2(src, dst)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--page', required=True)
    ap.add_argument('--resources', required=True)
    ap.add_argument('--site', required=True)
    ap.add_argument('--version', required=True)
    ap.add_argument('--settings', help='settings file to ship instead of the resources\' own')
    ap.add_argument('--program', help='folder of dustvale.js and dustvale.wasm, when not the site')
    ap.add_argument('--link', action='store_true',
                    help='link the served files instead of copying them (test sites)')
    a = ap.parse_args()
    if a.program:
        for name in ('dustvale.js', 'dustvale.wasm'):
            copy_if_changed(os.path.join(a.program, name), os.path.join(a.site, name), a.link)

    served = []
    bundle = bytearray()
    index = []
    for rel, full in walk(a.resources):
        ext = os.path.splitext(rel)[1].lower()
        if ext in PICTURE or ext in SOUND:
            copy_if_changed(full, os.path.join(a.site, 'resources', rel), a.link)
            served.append('resources/' + rel)
        if ext in PICTURE:
            continue
        if a.settings and rel == 'settings/dustvale.toml':
            full = a.settings
        with open(full, 'rb') as f:
            data = f.read(SOUND_HEAD) if ext in SOUND else f.read()
        index.append({'path': rel, 'offset': len(bundle), 'size': len(data)})
        bundle += data
    with open(os.path.join(a.site, 'resources.bin'), 'wb') as f:
        f.write(bundle)

    for name in PAGE_FILES:
        copy_if_changed(os.path.join(a.page, name), os.path.join(a.site, name))
    icon = os.path.join(a.resources, 'icons', 'hicolor', '256x256', 'apps', 'dustvale.png')
    copy_if_changed(icon, os.path.join(a.site, 'icon-256.png'))

    # The version the service worker caches under: it changes with any file of the
    # page, the program or the bundle, so a new build replaces the cached one.
    digest = hashlib.sha256(bundle)
    shell = ['./', 'index.html', 'dustvale-page.js', 'painter.js', 'text-setter.js', 'page.css',
             'manifest.webmanifest', 'icon-256.png', 'dustvale.js', 'dustvale.wasm',
             'resources.bin', 'resources.json']
    for name in shell[1:-2]:
        with open(os.path.join(a.site, name), 'rb') as f:
            digest.update(f.read())
    listing = {'version': a.version + '-' + digest.hexdigest()[:12], 'files': index,
               'served': served, 'shell': shell}
    with open(os.path.join(a.site, 'resources.json'), 'w') as f:
        json.dump(listing, f, separators=(',', ':'))
    with open(os.path.join(a.page, 'service-worker.js')) as f:
        worker = f.read().replace('@VERSION@', listing['version'])
    with open(os.path.join(a.site, 'service-worker.js'), 'w') as f:
        f.write(worker)


if __name__ == '__main__':
    main()
