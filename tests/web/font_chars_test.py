#!/usr/bin/python3
"""The web's fonts keep every character the game's asset texts and symbol table can draw.

The web build cuts its fonts down to the characters tools/web_assets.py finds; a character it
misses is drawn as "?" in the browser while the desktop, with the whole font, shows it. This reads
every string of every JSON asset as the game does (escapes decoded) and checks each character is
kept.

usage: font_chars_test.py ASSETS_DIR SOURCE_DIR
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools'))
import web_assets  # noqa: E402


def strings_in(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from strings_in(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings_in(item)


def drawn_characters(assets):
    found = {}
    for folder, _, files in os.walk(assets):
        for name in files:
            if not name.endswith('.json'):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as f:
                try:
                    data = json.load(f)
                except ValueError:
                    continue  # the loader's own tests cover broken files
            for text in strings_in(data):
                for c in text:
                    found.setdefault(c, os.path.relpath(path, assets))
    return found


def main():
    assets, source = sys.argv[1:3]
    kept = web_assets.characters_in([assets, source], ('.json', '.txt', '.cpp', '.h'))
    missing = {c: where for c, where in drawn_characters(assets).items()
               if c.isprintable() and c not in kept}
    for c, where in sorted(missing.items()):
        print(f'U+{ord(c):04X} ({c}) from {where} is not kept in the web fonts')
    hearts = {'\u2665', '\u2661'}
    if not hearts <= kept:
        print('the renderer\'s symbol table (hearts) is not kept in the web fonts')
        return 1
    if missing:
        return 1
    print(f'{len(kept)} characters kept, every asset text covered')
    return 0


if __name__ == '__main__':
    sys.exit(main())
