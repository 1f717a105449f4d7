#!/usr/bin/env python3
"""Rewrites the track objects of level files as instances of the assets/track templates,
keeping each one's name, tag, place and collider (so the level plays exactly as before).
Usage: python3 tools/assets/use_track_templates.py assets/level/path1.json [...]"""
import json
import sys

FOOD = {0: 'BreadBottom', 1: 'BreadTop', 2: 'Bacon', 3: 'Egg', 4: 'Meat', 5: 'Onion',
        6: 'Tomatoes', 7: 'Vegetables'}
SIZE = {'GoodWater': (4, 2.5), 'BadWater': (4, 2.5)}


def component(node, kind):
    for c in node.get('components', []):
        if c.get('type') == kind:
            return c
    return None


def template_of(node):
    tag = node.get('tag', '')
    if component(node, 'BrandDoor'):
        return 'track/Gate' + FOOD[component(node, 'BrandDoor').get('foodType', 0)]
    if tag == 'goodwater':
        return 'track/GoodWater'
    if tag == 'obswater':
        return 'track/BadWater'
    if tag == 'knife':
        return 'track/Knife'
    if component(node, 'Obsboard'):
        return 'track/Board'
    if component(node, 'Obshand'):
        return 'track/Hand'
    if component(node, 'Obspit'):
        return 'track/Pit'
    return None


def convert(node):
    if 'template' in node:
        return node
    templ = template_of(node)
    if not templ:
        return node
    out = {'template': templ, 'name': node['name']}
    for key in ('tag', 'position', 'rotation', 'along'):
        if key in node:
            out[key] = node[key]
    box = component(node, 'BoxCollider')
    kind = templ.split('/')[1]
    if kind in SIZE and box:
        w, d = SIZE[kind]
        out['scale'] = [box['size'][0] / w, 1, box['size'][2] / d]
    elif box:
        out['components'] = [{'type': 'BoxCollider', 'size': box['size'],
                              'center': box.get('center', [0, 0, 0])}]
    brand = component(node, 'BrandDoor')
    if brand and 'isend' in brand:
        out.setdefault('components', []).append({'type': 'BrandDoor', 'isend': brand['isend']})
    return out


def walk(node):
    if node.get('name') in ('Waters', 'Gates', 'Hazards'):
        node['children'] = [convert(c) for c in node.get('children', [])]
    for c in node.get('children', []):
        walk(c)


for path in sys.argv[1:]:
    doc = json.load(open(path))
    walk(doc)
    with open(path, 'w') as f:
        json.dump(doc, f, indent=1)
        f.write('\n')
