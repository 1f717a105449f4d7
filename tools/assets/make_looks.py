#!/usr/bin/env python3
"""Writes the character and track-object templates and their materials (assets/lip,
assets/track, assets/materials). Shapes come from the game's own mesh code by name
(platform/shapes.h); this script only arranges them and picks colours.
Run from the repository root: python3 tools/assets/make_looks.py"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), '..', '..', 'assets')


def write(name, doc):
    path = os.path.join(ROOT, name + '.json')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        json.dump(doc, f, indent=1)
        f.write('\n')


def material(name, rgba, **floats):
    doc = {'name': name, 'colors': {'_BaseColor': list(rgba)}}
    colors = {k: v for k, v in floats.items() if isinstance(v, (list, tuple))}
    nums = {k: v for k, v in floats.items() if not isinstance(v, (list, tuple))}
    doc['colors'].update(colors)
    if nums:
        doc['floats'] = nums
    write('materials/' + name, doc)


def mesh(name, shape, mat, position=None, size=None, scale=None, rotation=None, segments=None,
         extra=None, children=None, active=True):
    node = {'name': name}
    if not active:
        node['active'] = False
    if position is not None:
        node['position'] = list(position)
    if rotation is not None:
        node['rotation'] = list(rotation)
    if scale is not None:
        node['scale'] = scale
    filt = {'type': 'MeshFilter', 'primitive': shape}
    if size is not None:
        filt['size'] = list(size)
    if segments is not None:
        filt['segments'] = segments
    node['components'] = [filt, {'type': 'MeshRenderer', 'material': mat}] + (extra or [])
    if children:
        node['children'] = children
    return node


def shadow(width, depth, y=0.03, name='Shadow'):
    return mesh(name, 'disc', 'shadow', position=[0, y, 0], size=[width, 1, depth], segments=16)


RIM = 0.35

# --- materials -----------------------------------------------------------------------------
material('shadow', [0.05, 0.03, 0.12, 0.32], _Blob=1)
material('lip_red', [0.92, 0.1, 0.22, 1], _Rim=RIM)
material('lip_body', [1.0, 0.55, 0.65, 1], _Rim=RIM)
material('lip_bad', [0.3, 0.02, 0.08, 1])
material('mouth', [0.3, 0.02, 0.08, 1])
material('lip_sick', [0.48, 0.78, 0.22, 1], _Rim=RIM)
material('lid_sick', [0.32, 0.55, 0.14, 1])
material('eye_white', [1, 1, 1, 1], _ShaowColor=[0.72, 0.74, 0.85, 1])
material('pupil', [0.08, 0.06, 0.14, 1])
material('bug', [0.45, 0.12, 0.55, 1], _Rim=0.5)
material('runner', [0.2, 0.45, 1.0, 1], _Rim=RIM)
material('runner_dark', [0.14, 0.22, 0.5, 1])
material('runner_head', [1.0, 0.8, 0.62, 1], _Rim=0.2)
material('runner_pack', [1.0, 0.55, 0.1, 1], _Rim=RIM)
material('runner_cap', [0.95, 0.2, 0.25, 1], _Rim=RIM)
material('companion', [1.0, 0.82, 0.15, 1], _Rim=RIM)
material('companion_beak', [1.0, 0.5, 0.12, 1])
material('water_good', [0.3, 0.72, 1.0, 1], _Rim=0.2)
material('water_good_rim', [0.72, 0.93, 1.0, 1])
material('water_bad', [0.52, 0.25, 0.62, 1], _Rim=0.2)
material('water_bad_rim', [0.62, 0.45, 0.38, 1])
material('board', [0.62, 0.38, 0.2, 1], _Rim=0.15)
material('metal', [0.78, 0.8, 0.86, 1], _ShaowColor=[0.38, 0.4, 0.5, 1])
material('knife', [0.86, 0.88, 0.94, 1], _ShaowColor=[0.45, 0.48, 0.58, 1], _Rim=0.3)
material('knife_handle', [0.35, 0.14, 0.1, 1])
material('hand', [0.6, 0.3, 0.72, 1], _Rim=0.35)
material('pit', [0.05, 0.03, 0.06, 1], _ShaowColor=[0.03, 0.02, 0.04, 1])
material('pit_wall', [0.42, 0.27, 0.2, 1], _ShaowColor=[0.2, 0.12, 0.1, 1])
material('pit_rim', [0.55, 0.4, 0.3, 1])
material('gate_frame', [0.25, 0.75, 0.45, 1], _Rim=0.25)
material('gate_panel', [0.35, 0.85, 0.65, 0.28])
material('sign', [1.0, 0.98, 0.92, 1])
material('heart', [1.0, 0.2, 0.35, 1], _Rim=0.3)
material('ground', [0.62, 0.86, 0.55, 1])

# --- the lip -------------------------------------------------------------------------------
# The member faces -z, towards the camera behind the runner; the face is two red lobes with
# eyes on top. "Bug" is shown while the member is sick: a green coat over the lobes, heavy
# lids and a bug on its head. Its scale grows from 0.5 to 0.8 when it turns sick, so its parts
# are laid out at 1 / 0.8.
S = 1 / 0.8
LIP_Y = 0.36
write('lip/LipModel', {
    'name': 'Lip',
    'components': [{'type': 'SphereCollider', 'isTrigger': True, 'radius': 0.5,
                    'center': [0, 0.5, 0]}],
    'children': [
        mesh('Body', 'lips', 'lip_red', position=[0, LIP_Y, 0], size=[0.9, 0.9, 0.9],
             segments=8, extra=[{"type": "Animator"}], children=[
                 mesh('Spots', 'sphere', 'mouth', position=[0, -0.005, -0.1],
                      size=[0.64, 0.05, 0.32], segments=8),
                 mesh('Eyes', 'eyes', 'eye_white', position=[0, 0.3, 0.03],
                      size=[0.28, 0.28, 0.28], segments=8),
                 mesh('Pupils', 'pupils', 'pupil', position=[0, 0.3, 0.03],
                      size=[0.28, 0.28, 0.28], segments=8),
             ]),
        shadow(0.95, 0.7),
        {'name': 'Bug', 'active': False, 'position': [0, LIP_Y, 0], 'scale': 0.5,
         'children': [
             mesh('Sick', 'lips', 'lip_sick', size=[0.96 * S, 0.96 * S, 0.96 * S], segments=8),
             mesh('Lids', 'lids', 'lid_sick', position=[0, 0.3 * S, 0.03 * S],
                  size=[0.29 * S, 0.29 * S, 0.29 * S], segments=10),
             # On the face, where the food stacked on the head does not hide it.
             mesh('Beetle', 'beetle', 'bug', position=[0.2 * S, 0.2 * S, -0.24 * S],
                  size=[0.4 * S, 0.4 * S, 0.4 * S], rotation=[-50, 200, 0], segments=10),
         ]},
        {'name': 'Food', 'position': [0, 0.95, 0], 'children': [{'name': 'Base'}]},
        {'name': 'Fx', 'position': [0, 0.5, 0],
         'components': [{'type': 'ParticleSystem', 'burstCount': 10,
                         'startColor': [1, 0.8, 0.3, 1]}]},
    ],
})

# --- track objects -------------------------------------------------------------------------
# Each is centred on its spot on the road and sized for a part of the road's width; a level may
# override the collider's size and stretch the object with "scale".


def value(text, rgba, height, size=1.1):
    """What passing it does to each member, in large outlined text over the object."""
    return {'name': 'Value', 'position': [0, height, 0],
            'components': [{'type': 'TextMesh', 'text': text, 'characterSize': size,
                            'color': list(rgba)}]}


def water(name, tag, surface, rim, width, depth, component, sign):
    write('track/' + name, {
        'name': name, 'tag': tag,
        'components': [{'type': 'BoxCollider', 'isTrigger': True, 'size': [width, 1.5, depth],
                        'center': [0, 0.75, 0]}] + component,
        'children': [
            mesh('Surface', 'roundbox', surface, position=[0, 0.06, 0],
                 size=[width - 0.2, 0.06, depth - 0.2]),
            mesh('Rim', 'poolrim', rim, size=[width + 0.2, 0.16, depth + 0.2]),
            sign,
        ],
    })


# Good and bad differ in shape as well as colour, for players who cannot tell the two hues
# apart: a plus and a full heart over good water, a minus and an empty heart over bad. Glyphs
# of the label rather than meshes of their own: a level holds a dozen waters, each mesh a draw.
water('GoodWater', 'goodwater', 'water_good', 'water_good_rim', 4, 2.5,
      [{'type': 'GoodWater', 'waterRender': 'GoodWater/Surface', 'changeTexture': ''}],
      value('+5\u2665', [0.8, 1, 0.85, 1], 1.8))
water('BadWater', 'obswater', 'water_bad', 'water_bad_rim', 4, 2.5, [],
      value('-5\u2661', [1, 0.6, 0.35, 1], 1.8))

write('track/Board', {
    'name': 'Board',
    'components': [{'type': 'BoxCollider', 'isTrigger': True, 'size': [5, 1.5, 0.4],
                    'center': [0, 0.75, 0]}, {'type': 'Obsboard'}],
    'children': [
        mesh('Plank', 'roundbox', 'board', position=[0, 0.6, 0], size=[5, 1.2, 0.3]),
        mesh('Bolts', 'bolts', 'metal', position=[0, 0.6, 0], size=[5, 1.2, 0.32]),
        shadow(5.4, 0.9),
    ],
})

write('track/Knife', {
    'name': 'Knife', 'tag': 'knife',
    'components': [{'type': 'BoxCollider', 'isTrigger': True, 'size': [5, 1.5, 0.3],
                    'center': [0, 0.75, 0]}, {'type': 'Obsboard'}],
    'children': [
        mesh('Blade', 'blade', 'knife', position=[0.7, 0.55, 0], size=[3.6, 0.8, 0.12]),
        mesh('Handle', 'roundbox', 'knife_handle', position=[-1.75, 0.58, 0],
             size=[1.5, 0.34, 0.26]),
        mesh('Rivets', 'bolts', 'metal', position=[-1.75, 0.58, 0], size=[1.2, 0.5, 0.28]),
        shadow(5.2, 0.7),
    ],
})

write('track/Hand', {
    'name': 'Hand',
    'components': [{'type': 'BoxCollider', 'isTrigger': True, 'size': [3, 1.5, 1],
                    'center': [0, 0.75, 0]},
                   {'type': 'Obshand', 'handpos': 'Hand/Grip', 'ani': 'Hand/Palm'}],
    'children': [
        mesh('Palm', 'hand', 'hand', position=[0, 0.45, 0], size=[1.1, 1.1, 1.1],
             rotation=[0, 180, 0], segments=12, extra=[{'type': 'Animator'}]),
        {'name': 'Grip', 'position': [0, 1.2, 0]},
        shadow(1.8, 1.1),
    ],
})

write('track/Pit', {
    'name': 'Pit',
    'components': [{'type': 'BoxCollider', 'isTrigger': True, 'size': [3, 1.5, 2],
                    'center': [0, 0.75, 0]}, {'type': 'Obspit'}],
    'children': [
        mesh('Hole', 'pit', 'pit_wall', size=[3, 1, 2]),
        mesh('Floor', 'box', 'pit', position=[0, 0.015, 0], size=[3 - 0.72, 0.01, 2 - 0.72]),
        mesh('Rim', 'poolrim', 'pit_rim', size=[3.3, 0.12, 2.3]),
    ],
})

# Gates: an arch with a sign over it showing the food it gives.
ICONS = {
    'Bacon': [mesh('Strip', 'roundbox', 'food_bacon', size=[0.9, 0.3, 0.12], rotation=[0, 0, 12]),
              mesh('Fat', 'roundbox', 'sign', position=[0, 0, -0.02], size=[0.8, 0.08, 0.12],
                   rotation=[0, 0, 12])],
    'BreadBottom': [mesh('Bun', 'roundbox', 'food_bread', size=[0.9, 0.3, 0.3])],
    'BreadTop': [mesh('Bun', 'dome', 'food_bread', position=[0, -0.2, 0], size=[0.9, 0.8, 0.4])],
    'Egg': [mesh('White', 'sphere', 'sign', size=[0.85, 0.7, 0.1]),
            mesh('Yolk', 'sphere', 'food_egg', position=[0, 0, -0.06], size=[0.36, 0.36, 0.12])],
    'Meat': [mesh('Patty', 'roundbox', 'food_meat', size=[0.9, 0.34, 0.2])],
    'Onion': [mesh('Ring', 'torus', 'food_onion', size=[1.1, 1.1, 1.1], rotation=[90, 0, 0])],
    'Tomatoes': [mesh('Fruit', 'sphere', 'food_tomato', size=[0.75, 0.7, 0.3]),
                 mesh('Leaf', 'sphere', 'food_veg', position=[0, 0.34, -0.04],
                      size=[0.3, 0.1, 0.12])],
    'Vegetables': [mesh('Leaf', 'sphere', 'food_veg', size=[0.9, 0.55, 0.2], rotation=[0, 0, 20]),
                   mesh('Leaf2', 'sphere', 'food_veg', position=[0.12, 0.12, -0.05],
                        size=[0.6, 0.4, 0.14], rotation=[0, 0, -25])],
}
FOOD_TYPE = {'BreadBottom': 0, 'BreadTop': 1, 'Bacon': 2, 'Egg': 3, 'Meat': 4, 'Onion': 5,
             'Tomatoes': 6, 'Vegetables': 7}
GATE_W, GATE_H = 4, 3.2
for food, parts in ICONS.items():
    write('track/Gate' + food, {
        'name': 'Gate' + food, 'tag': 'brand',
        'components': [{'type': 'BoxCollider', 'isTrigger': True, 'size': [GATE_W, 3, 0.6],
                        'center': [0, 1.5, 0]},
                       {'type': 'BrandDoor', 'foodType': FOOD_TYPE[food], 'isend': False}],
        'children': [
            mesh('Arch', 'arch', 'gate_frame', size=[GATE_W, GATE_H, 0.32], segments=14),
            mesh('Panel', 'box', 'gate_panel', position=[0, 1.3, 0],
                 size=[GATE_W - 0.3, 2.6, 0.04]),
            mesh('Sign', 'roundbox', 'sign', position=[0, GATE_H + 0.55, 0], size=[1.5, 1.2, 0.2],
                 children=[{'name': 'Icon', 'position': [0, 0, -0.16], 'children': parts}]),
            value('+2\u2665', [0.8, 1, 0.85, 1], GATE_H + 1.75, 1.0),
            shadow(GATE_W + 0.8, 1.0),
        ],
    })
