#!/usr/bin/env python3
"""Writes the six level tracks from the layouts below.

    python3 tools/content/levels.py            # every track
    python3 tools/content/levels.py 3 5        # only these

A layout places each object by its distance along the road (s, world units from the start) and
its sideways offset from the road's middle (x, positive to the runner's right), written as the
loader's "along" placement, so the game puts it on the road and turns it with the road. The road
bends gently between anchors every SEGMENT units. The finish and its finale come from finishes.py; the track keeps
the finish kind named here. At the default speed of 5 units a second a track of L units takes
about L / 5 seconds.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import finishes  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ROAD_WIDTH = 12
SEGMENT = 30.0
RUN_OUT = 6.0  # road past the finish, under the finale
FINISH_X = 0.539
FOOD = ["BreadBottom", "BreadTop", "Bacon", "Egg", "Meat", "Onion", "Tomatoes", "Vegetables"]

# ------------------------------------------------------------------------------------------
# The road: the same automatic Bezier handles as the engine's path, sampled for arc length.


def _handles(anchors, spacing=0.5):
    k = spacing * 2.0 / 3.0
    n = len(anchors)
    sub = lambda a, b: [a[i] - b[i] for i in range(3)]
    add = lambda a, b: [a[i] + b[i] for i in range(3)]
    mul = lambda a, f: [a[i] * f for i in range(3)]
    norm = lambda a: math.sqrt(sum(c * c for c in a))

    def unit(a):
        length = norm(a)
        return mul(a, 1 / length) if length > 1e-9 else [0, 0, 0]
    ins, outs = [], []
    for i, a in enumerate(anchors):
        prev = anchors[i - 1] if i > 0 else a
        nxt = anchors[i + 1] if i + 1 < n else a
        d = unit(sub(nxt, prev))
        ins.append(sub(a, mul(d, k * norm(sub(a, prev)))))
        outs.append(add(a, mul(d, k * norm(sub(nxt, a)))))
    outs[0] = add(anchors[0], mul(sub(ins[1], anchors[0]), 0.5))
    ins[n - 1] = add(anchors[n - 1], mul(sub(outs[n - 2], anchors[n - 1]), 0.5))
    return [(anchors[i], outs[i], ins[i + 1], anchors[i + 1]) for i in range(n - 1)]


def _bezier(seg, t):
    a, b, c, d = seg
    u = 1 - t
    return [u * u * u * a[i] + 3 * u * u * t * b[i] + 3 * u * t * t * c[i] + t * t * t * d[i]
            for i in range(3)]


class Road:
    def __init__(self, length, bends):
        # bends every SEGMENT units, then a straight run through the finish, whose trigger
        # stands FINISH_X off the middle line (finishes.py)
        self.anchors = [[0.0, 0.0, 0.0]]
        i = 1
        while SEGMENT * i < length - 12:
            self.anchors.append([bends[(i - 1) % len(bends)], 0.0, SEGMENT * i])
            i += 1
        self.anchors.append([FINISH_X, 0.0, length - 6.0])
        self.anchors.append([FINISH_X, 0.0, length + RUN_OUT])
        self.samples = [(0.0, self.anchors[0])]
        s = 0.0
        last = self.anchors[0]
        for seg in _handles(self.anchors):
            for step in range(1, 201):
                p = _bezier(seg, step / 200)
                s += math.dist(p, last)
                self.samples.append((s, p))
                last = p

    def frame(self, s):
        """The road's middle at distance s and the unit vector to its right."""
        lo, hi = 0, len(self.samples) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.samples[mid][0] < s:
                lo = mid
            else:
                hi = mid
        (s0, p0), (s1, p1) = self.samples[lo], self.samples[hi]
        f = 0 if s1 == s0 else (s - s0) / (s1 - s0)
        p = [p0[i] + (p1[i] - p0[i]) * f for i in range(3)]
        dx, dz = p1[0] - p0[0], p1[2] - p0[2]
        n = math.hypot(dx, dz) or 1
        return p, (dz / n, -dx / n)

    def place(self, s, x):
        p, right = self.frame(s)
        return [round(p[0] + right[0] * x, 3), 0.0, round(p[2] + right[1] * x, 3)]

    @staticmethod
    def along(s, x):
        """An object's place as the loader reads it: distance along the road, offset to its right."""
        return {"along": {"distance": round(s, 3), "offset": round(x, 3)}}


# ------------------------------------------------------------------------------------------
# Track objects, written as the play scene's components expect them.

def lip(track, name, position):
    base = f"{track}/Lips/{name}"
    return {"template": "lip/LipModel", "name": name, "tag": "lipelse", **position,
            "components": [
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"type": "Lip", "bug": f"{base}/Bug", "foodBody": f"{base}/Food",
                 "mainRender": f"{base}/Body", "badRender": f"{base}/Body/Spots", "fx": f"{base}/Fx",
                 "lipbody": f"{base}/Body", "Trans_Z": 1.5, "startmove": False}]}


def surface(material, width, depth):
    return {"name": "Surface", "position": [0, 0.02, 0], "scale": [width - 0.2, 0.05, depth],
            "components": [{"type": "MeshFilter", "primitive": "box"},
                           {"type": "MeshRenderer", "material": material}]}


def water(track, name, position, good, width, depth):
    o = {"name": name, "tag": "goodwater" if good else "obswater", **position,
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [width, 1.5, depth],
                         "center": [0, 0.75, 0]}],
         "children": [surface("water_good" if good else "water_bad", width, depth)]}
    if good:
        o["components"].append({"type": "GoodWater", "waterRender": f"{track}/Waters/{name}/Surface",
                                "changeTexture": ""})
    return o


def box_mesh(name, position, scale, material, more=()):
    return {"name": name, "position": position, "scale": scale,
            "components": [{"type": "MeshFilter", "primitive": "box"},
                           {"type": "MeshRenderer", "material": material}, *more]}


def gate(name, position, food, width, last):
    h = width / 2
    return {"name": name, "tag": "brand", **position, "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [width, 3, 0.6], "center": [0, 1.5, 0]},
        {"type": "BrandDoor", "foodType": FOOD.index(food), "isend": last}],
        "children": [box_mesh("PostL", [-h, 1.5, 0], [0.3, 3, 0.3], "gate_frame"),
                     box_mesh("PostR", [h, 1.5, 0], [0.3, 3, 0.3], "gate_frame"),
                     box_mesh("Top", [0, 3, 0], [width + 0.3, 0.3, 0.3], "gate_frame"),
                     box_mesh("Panel", [0, 1.5, 0], [width - 0.3, 2.7, 0.05], "gate_panel")]}


def board(name, position, width, knife):
    o = {"name": name, **position, "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [width, 1.5, 0.3 if knife else 0.4],
         "center": [0, 0.75, 0]}, {"type": "Obsboard"}],
        "children": [box_mesh("Blade", [0, 0.5, 0], [width, 0.8, 0.08], "knife") if knife else
                     box_mesh("Plank", [0, 0.6, 0], [width, 1.2, 0.3], "board")]}
    if knife:
        o["tag"] = "knife"
    return o


def hand(track, name, position, width):
    return {"name": name, **position, "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [width, 1.5, 1], "center": [0, 0.75, 0]},
        {"type": "Obshand", "handpos": f"{track}/Hazards/{name}/Grip", "ani": f"{track}/Hazards/{name}/Palm"}],
        "children": [box_mesh("Palm", [0, 0.8, 0], [width * 0.4, 0.3, 1], "hand", [{"type": "Animator"}]),
                     {"name": "Grip", "position": [0, 1.2, 0]}]}


def pit(name, position, width, depth):
    return {"name": name, **position, "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [width, 1.5, depth], "center": [0, 0.75, 0]},
        {"type": "Obspit"}],
        "children": [box_mesh("Hole", [0, 0.03, 0], [width, 0.05, depth], "pit")]}


# ------------------------------------------------------------------------------------------
# The six layouts, in rows: (s, [(x, kind, options), ...]). Kinds: "lips" (`n` loose lips 2.5
# apart along the road), "good" and "bad" water, "gate" (`food`; `last` for the gate whose cover
# bonus counts), "board", "knife", "hand", "pit"; `w` overrides an object's width.
# The chain runs straight ahead of the runner and swings sideways as one, so a lane change sweeps
# every member across what lies beside it: rows stand Row apart, more than a long chain, and each
# row leaves at least one lane clear. Difficulty rises with the bad things per row and with bad
# water after the last gate, which only steering keeps off the chain.

L, M, R = -3.0, 0.0, 3.0
WIDTH = {"good": 2.6, "bad": 2.6, "gate": 2.8, "board": 2.8, "knife": 2.8, "hand": 2.4, "pit": 2.6}

LEVELS = {
    1: {"length": 175, "bends": [0.9, -0.9], "finish": "end0", "boxes": 12, "rows": [
        (20, [(M, "lips", {"n": 3})]),
        (38, [(L, "good", {})]),
        (56, [(R, "gate", {"food": "Bacon"})]),
        (74, [(L, "lips", {"n": 3})]),
        (92, [(R, "bad", {}), (L, "gate", {"food": "Egg"})]),
        (110, [(M, "board", {})]),
        (128, [(R, "lips", {"n": 2})]),
        (146, [(L, "bad", {}), (R, "gate", {"food": "Tomatoes", "last": True})]),
        (161, [(M, "bad", {}), (L, "bad", {})]),
    ]},
    2: {"length": 185, "bends": [-1.0, 1.0, -0.6], "finish": "end1", "rows": [
        (20, [(R, "lips", {"n": 3})]),
        (38, [(M, "good", {}), (L, "bad", {})]),
        (56, [(L, "gate", {"food": "BreadBottom"}), (R, "knife", {})]),
        (74, [(M, "lips", {"n": 3})]),
        (92, [(M, "pit", {})]),
        (110, [(R, "gate", {"food": "Meat"}), (L, "bad", {})]),
        (128, [(L, "lips", {"n": 2}), (R, "hand", {})]),
        (146, [(R, "good", {}), (L, "board", {})]),
        (164, [(M, "bad", {}), (R, "gate", {"food": "BreadTop", "last": True})]),
        (174, [(M, "bad", {}), (L, "bad", {})]),
    ]},
    3: {"length": 205, "bends": [1.0, -1.0, 0.8, -0.4], "finish": "end2", "rows": [
        (20, [(L, "lips", {"n": 3})]),
        (38, [(M, "bad", {}), (R, "gate", {"food": "Onion"})]),
        (56, [(M, "hand", {}), (L, "lips", {"n": 2})]),
        (74, [(L, "good", {}), (R, "board", {})]),
        (92, [(M, "gate", {"food": "Vegetables"}), (L, "pit", {})]),
        (110, [(R, "lips", {"n": 3})]),
        (128, [(R, "bad", {}), (L, "knife", {})]),
        (146, [(L, "gate", {"food": "Bacon", "last": True}), (R, "bad", {})]),
        (164, [(R, "pit", {}), (L, "good", {})]),
        (182, [(M, "bad", {}), (R, "bad", {})]),
    ]},
    4: {"length": 225, "bends": [-1.0, 0.8, -0.8, 1.0], "finish": "end0", "boxes": 14, "rows": [
        (20, [(M, "lips", {"n": 4})]),
        (38, [(L, "board", {}), (R, "good", {})]),
        (56, [(M, "bad", {}), (R, "gate", {"food": "Egg"})]),
        (74, [(R, "lips", {"n": 3}), (L, "hand", {})]),
        (92, [(L, "pit", {}), (R, "bad", {})]),
        (110, [(M, "gate", {"food": "Tomatoes"}), (L, "knife", {})]),
        (128, [(R, "lips", {"n": 3}), (L, "bad", {})]),
        (146, [(M, "hand", {}), (R, "good", {})]),
        (164, [(L, "bad", {}), (R, "gate", {"food": "Meat", "last": True}), (M, "board", {})]),
        (182, [(L, "pit", {}), (M, "bad", {})]),
        (200, [(M, "bad", {}), (L, "knife", {})]),
    ]},
    5: {"length": 250, "bends": [1.0, -1.0, 0.6, -0.8, 0.8], "finish": "end1", "rows": [
        (20, [(R, "lips", {"n": 4})]),
        (38, [(L, "bad", {}), (M, "knife", {})]),
        (56, [(R, "good", {}), (M, "bad", {})]),
        (74, [(R, "gate", {"food": "Onion"}), (L, "board", {})]),
        (92, [(M, "lips", {"n": 3}), (L, "pit", {})]),
        (110, [(R, "hand", {}), (L, "bad", {})]),
        (128, [(M, "gate", {"food": "BreadTop"}), (L, "knife", {}), (R, "bad", {})]),
        (146, [(L, "lips", {"n": 3}), (R, "pit", {})]),
        (164, [(M, "bad", {}), (L, "good", {}), (R, "board", {})]),
        (182, [(L, "gate", {"food": "Vegetables", "last": True}), (M, "hand", {}), (R, "bad", {})]),
        (200, [(R, "pit", {}), (M, "bad", {})]),
        (218, [(M, "bad", {}), (R, "knife", {})]),
        (236, [(R, "bad", {}), (M, "board", {})]),
    ]},
    6: {"length": 285, "bends": [-1.0, 1.0, -0.8, 0.8, -0.6], "finish": "end2", "rows": [
        (20, [(L, "lips", {"n": 4})]),
        (38, [(R, "pit", {}), (M, "bad", {})]),
        (56, [(L, "good", {}), (R, "knife", {})]),
        (74, [(M, "gate", {"food": "BreadBottom"}), (L, "bad", {}), (R, "hand", {})]),
        (92, [(R, "lips", {"n": 3}), (L, "board", {})]),
        (110, [(L, "bad", {}), (M, "pit", {})]),
        (128, [(R, "gate", {"food": "Meat"}), (M, "bad", {})]),
        (146, [(R, "lips", {"n": 3}), (L, "knife", {}), (M, "hand", {})]),
        (164, [(L, "bad", {}), (M, "board", {})]),
        (182, [(R, "gate", {"food": "Egg", "last": True}), (M, "bad", {}), (L, "pit", {})]),
        (202, [(L, "hand", {})]),
        (224, [(R, "knife", {}), (L, "bad", {})]),
        (244, [(L, "pit", {}), (R, "bad", {})]),
        (264, [(R, "bad", {})]),
    ]},
}


BAD = {"bad", "board", "knife", "hand", "pit"}
# The runner steers to 5 from the middle and the lanes end at 4.3: the road's edges would be
# lanes with nothing on them, and a finger held hard to one side would pass every row. So bad
# water in an outer lane reaches to the road's edge, and the last row puts a kerb of bad water on
# each edge its own bad water leaves open: a runner held at an edge is infected at the finish,
# while the lane beside the kerb stays clear. The kerb stands level with the row's other bad
# things, so whoever steers into bad things chooses among them at once, and on the road's outer
# 0.8 m: a runner held at the edge runs through it, one steered half a screen out (4.5) passes.
ROAD_EDGE = ROAD_WIDTH / 2
KERB, KERB_WIDTH = 5.6, 0.8


def kerbs(rows):
    """(s, side) of each piece of kerb beside the last row."""
    s, row = rows[-1]
    return [(s, side) for side in (L, R)
            if not any(x == side and kind == "bad" for x, kind, _ in row)]


def to_the_edge(x, w):
    """An outer lane's bad water, widened on its outer side to the road's edge: (x, w)."""
    inner = abs(x) - w / 2
    return math.copysign((inner + ROAD_EDGE) / 2, x), ROAD_EDGE - inner


def check_lanes(number, rows):
    """Each row leaves a lane clear that the row before leaves clear too: a long chain cannot
    change lanes between rows without sweeping across the row beside it."""
    lanes = {L, M, R}
    clear = set(lanes)
    for s, row in rows:
        now = lanes - {x for x, kind, _ in row if kind in BAD}
        if not now & clear:
            raise ValueError(f"level {number}, row at {s}: no lane clear in this row and the last")
        clear = now


def build(number):
    design = LEVELS[number]
    track = f"Track{number}"
    road = Road(design["length"], design["bends"])
    lips, waters, gates, hazards = [], [], [], []
    names = {}

    def unique(base):
        names[base] = names.get(base, 0) + 1
        return base if names[base] == 1 else f"{base}{names[base]}"
    lip_no = 3  # the play scene's chain holds Lip_01 and Lip_02
    check_lanes(number, design["rows"])
    layout = [(s, x, kind, opt) for s, row in design["rows"] for x, kind, opt in row]
    for s, x, kind, opt in layout:
        w = opt.get("w", WIDTH.get(kind, 1))
        if kind == "lips":
            for i in range(opt.get("n", 1)):
                lips.append(lip(track, f"Lip_{lip_no:02d}", road.along(s + 2.5 * i, x)))
                lip_no += 1
        elif kind in ("good", "bad"):
            name = unique("GoodWater" if kind == "good" else "BadWater")
            if kind == "bad" and x != M:
                x, w = to_the_edge(x, w)
            waters.append(water(track, name, road.along(s, x), kind == "good", w, opt.get("d", 2)))
        elif kind == "gate":
            gates.append(gate(unique("Gate" + opt["food"]), road.along(s, x), opt["food"], w,
                              opt.get("last", False)))
        elif kind in ("board", "knife"):
            hazards.append(board(unique(kind.capitalize()), road.along(s, x), w, kind == "knife"))
        elif kind == "hand":
            hazards.append(hand(track, unique("Hand"), road.along(s, x), w))
        elif kind == "pit":
            hazards.append(pit(unique("Pit"), road.along(s, x), w, opt.get("d", 2)))
        else:
            raise ValueError(f"level {number}: unknown kind {kind!r}")
    for s, side in kerbs(design["rows"]):
        waters.append(water(track, unique("Kerb"), road.along(s, math.copysign(KERB, side)), False,
                            KERB_WIDTH, 2))
    data = {"name": track, "components": [], "children": [
        {"name": "Road", "components": [
            {"type": "BezierPath", "anchors": road.anchors},
            {"type": "RoadMeshCreator", "roadWidth": ROAD_WIDTH, "thickness": 0.3, "textureTiling": 1,
             "roadMaterial": {"name": "road", "colors": {"_BaseColor": [0.95, 0.89, 0.84, 1],
                                                      "_EdgeColor": [1.0, 0.55, 0.45, 1]},
                              "floats": {"_EdgeWidth": 0.035}}}]},
        {"name": "Lips", "children": lips},
        {"name": "Waters", "children": waters},
        {"name": "Gates", "children": gates},
        {"name": "Hazards", "children": hazards},
    ]}
    finish_z = road.place(design["length"], 0)[2]
    if design["finish"] == "end0":
        data["children"] += finishes.end0(track, finish_z, design.get("boxes", 12))
    else:
        data["children"] += finishes.staged(track, finish_z, design["finish"])
    path = os.path.join(ROOT, "assets", "level", f"path{number}.json")
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    return path


if __name__ == "__main__":
    import subprocess
    written = [build(n) for n in [int(a) for a in sys.argv[1:]] or sorted(LEVELS)]
    # the track objects become instances of the assets/track templates
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "assets", "use_track_templates.py"),
                    *written], check=True)
    print("\n".join(written))
