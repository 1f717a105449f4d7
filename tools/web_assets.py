#!/usr/bin/python3
"""Stages the asset folder for the web build, smaller than the desktop's.

Fonts keep only the characters the game can draw (printable ASCII plus every other character
found in the assets' texts and the game's sources), JSON loses its whitespace, sounds become
mono 16-bit at no more than 22050 Hz and then FLAC ("sounds/tap.flac"; lossless, so loops stay
seamless, and every current browser decodes it), and PNGs are deflated again at the highest level. Files
it cannot shrink (or cannot read) are copied as they are, so a malformed asset reaches the
game's own error handling unchanged.

With SOUNDS_DIR the sounds go there instead of OUT_DIR/sounds, and with LATER_DIR the pictures
of the end-of-level panels (LATER below) go there: the page fetches both after its first frame,
rather than waiting for them with what that frame needs.

usage: web_assets.py SOURCE_ASSETS SOURCE_CODE OUT_DIR [SOUNDS_DIR [LATER_DIR]]
"""
import fnmatch
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import wave
import zlib

MAX_SOUND_RATE = 22050
# Drawn only on the win, unlock and fail panels, at least a run after the first frame; and the
# fonts' licence, which ships with them but is never read by the game.
LATER = ('UI/sunburst.png', 'UI/star.png', 'UI/Lip*.png', 'fonts/*LICENSE*')


# JSON texts may spell a character as an escape ("+5\u2665"), and the renderer bakes a table of
# symbols it may draw (kExtraCodepoints, written as 0x2665): both count as characters the game
# can draw, or the web's font would lose the hearts the desktop shows.
JSON_ESCAPE = re.compile(r'\\u([0-9a-fA-F]{4})')
CODEPOINT_TABLE = re.compile(r'kExtraCodepoints\s*=\s*\{([^}]*)\}')


def escaped_characters(text):
    chars = set()
    for hex_digits in JSON_ESCAPE.findall(text):
        c = int(hex_digits, 16)
        if c > 0x7F and not 0xD800 <= c <= 0xDFFF:
            chars.add(chr(c))
    for table in CODEPOINT_TABLE.findall(text):
        chars.update(chr(int(h, 16)) for h in re.findall(r'0x([0-9a-fA-F]+)', table))
    return chars


def characters_in(roots, extensions):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in files:
                if not name.endswith(extensions):
                    continue
                with open(os.path.join(folder, name), 'rb') as f:
                    text = f.read().decode('utf-8', errors='ignore')
                chars.update(c for c in text if ord(c) > 0x7F)
                chars.update(escaped_characters(text))
    return chars


def subset_font(source, target, chars):
    # Debian's fonttools lives with Debian's python, which this script runs under.
    from fontTools import subset
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.name_IDs = [1, 2]
    options.notdef_outline = True
    options.glyph_names = False
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    subset.save_font(font, target, options)


def minify_json(source, target):
    with open(source, 'rb') as f:
        raw = f.read()
    try:
        data = json.loads(raw.decode('utf-8'))
    except (UnicodeDecodeError, ValueError):
        return False
    with open(target, 'w', encoding='utf-8') as f:
        json.dump(data, f, separators=(',', ':'), ensure_ascii=False)
    return True


def shrink_wav(source, target):
    try:
        import warnings
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            import audioop  # present up to Python 3.12, which Debian 12 ships
        with wave.open(source, 'rb') as w:
            channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
            frames = w.readframes(w.getnframes())
    except (wave.Error, EOFError, ImportError):
        return False
    if width not in (1, 2) or channels not in (1, 2):
        return False
    if width == 1:
        frames = audioop.bias(frames, 1, -128)
        frames = audioop.lin2lin(frames, 1, 2)
    if channels == 2:
        frames = audioop.tomono(frames, 2, 0.5, 0.5)
    if rate > MAX_SOUND_RATE:
        frames, _ = audioop.ratecv(frames, 2, 1, rate, MAX_SOUND_RATE, None)
        rate = MAX_SOUND_RATE
    with wave.open(target, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return os.path.getsize(target) < os.path.getsize(source)


def to_flac(wav, target):
    """FLAC beside the WAV's name; False (the WAV stays) without the encoder or on its failure."""
    if shutil.which('flac') is None:
        return False
    result = subprocess.run(['flac', '--silent', '--best', '--force', '-o', target, wav])
    return result.returncode == 0 and os.path.getsize(target) < os.path.getsize(wav)


def recompress_png(source, target):
    with open(source, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return False
    chunks, idat, pos = [], b'', 8
    try:
        while pos < len(data):
            length, kind = struct.unpack('>I4s', data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            pos += 12 + length
            if kind == b'IDAT':
                idat += body
                if not any(k == b'IDAT' for k, _ in chunks):
                    chunks.append((b'IDAT', None))
            elif kind in (b'IHDR', b'PLTE', b'tRNS', b'IEND'):
                chunks.append((kind, body))
        pixels = zlib.decompress(idat)
    except (struct.error, zlib.error):
        return False
    out = io.BytesIO()
    out.write(data[:8])
    for kind, body in chunks:
        if body is None:
            body = zlib.compress(pixels, 9)
        out.write(struct.pack('>I', len(body)) + kind + body)
        out.write(struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    if out.tell() >= len(data):
        return False
    with open(target, 'wb') as f:
        f.write(out.getvalue())
    return True


def main():
    if len(sys.argv) not in (4, 5, 6):
        sys.exit(__doc__)
    source, code, out = sys.argv[1:4]
    sounds_out = sys.argv[4] if len(sys.argv) >= 5 else None
    later_out = sys.argv[5] if len(sys.argv) == 6 else None
    chars = characters_in([source, code], ('.json', '.txt', '.cpp', '.h'))
    if shutil.which('flac') is None:
        print('web assets: no flac encoder (Debian package flac); sounds stay WAV', file=sys.stderr)
    for folder in (out, sounds_out, later_out):
        if folder and os.path.isdir(folder):
            shutil.rmtree(folder)
    for folder, _, files in os.walk(source):
        rel = os.path.relpath(folder, source)
        target = os.path.join(out, rel)
        if sounds_out and (rel == 'sounds' or rel.startswith('sounds' + os.sep)):
            target = os.path.join(sounds_out, os.path.relpath(rel, 'sounds'))
        os.makedirs(target, exist_ok=True)
        for name in sorted(files):
            src = os.path.join(folder, name)
            dst = os.path.join(target, name)
            asset = os.path.normpath(os.path.join(rel, name)).replace(os.sep, '/')
            if later_out and any(fnmatch.fnmatch(asset, p) for p in LATER):
                dst = os.path.join(later_out, asset)
                os.makedirs(os.path.dirname(dst), exist_ok=True)
            done = False
            if name.endswith('.ttf'):
                subset_font(src, dst, chars)
                done = True
            elif name.endswith('.json'):
                done = minify_json(src, dst)
            elif name.endswith('.wav'):
                done = shrink_wav(src, dst)
                if not done:
                    shutil.copyfile(src, dst)
                    done = True
                flac = dst[:-4] + '.flac'
                if to_flac(dst, flac):
                    os.remove(dst)
                elif os.path.exists(flac):
                    os.remove(flac)
            elif name.endswith('.png'):
                done = recompress_png(src, dst)
            if not done:
                shutil.copyfile(src, dst)
    print(f'web assets: {len(chars)} characters kept in the fonts')


if __name__ == '__main__':
    main()
