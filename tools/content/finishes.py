#!/usr/bin/env python3
"""Writes the finish region of a track: the finish trigger and the finale its first child names.

    python3 tools/content/finishes.py assets/level/path1.json end0 [--boxes 12]
    python3 tools/content/finishes.py --sets    # assets/level/finale/end0.json, end1, end2

Replaces the track's "Finish", "Box", "OneCube" and finale objects, keeps everything else.
The finales move the play scene's "Chain" object and the lips ride along at their offset from it;
when a track loads, that object is stood CHAIN_AHEAD units past the finish (ModelList::
StandAtFinish), so the points below hold on a track of any length.
"""
import argparse
import json

CHAIN_AHEAD = 2.0  # ModelList::kAheadOfFinish
BOX_PITCH = 1.6
LIP_GAP = 1.25  # a little over the gap of a settled chain, so each push reaches the next box
FINALE_NAMES = {"Finish", "Box", "OneCube", "Finale0", "Finale1", "Finale2"}


def obj(name, position=None, children=None, components=None, **extra):
    o = {"name": name}
    if position is not None:
        o["position"] = position
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(name, primitive, position, scale, material, **extra):
    filt = {"type": "MeshFilter", "primitive": primitive}
    if "segments" in extra:
        filt["segments"] = extra.pop("segments")
    comps = [filt, {"type": "MeshRenderer", "material": material}]
    comps += extra.pop("more", [])
    return obj(name, position, components=comps, scale=scale, **extra)


def text(name, position, words, size, color=(1, 1, 1, 1), billboard=True):
    return obj(name, position, components=[{"type": "TextMesh", "text": words, "characterSize": size,
                                            "color": list(color), "billboard": billboard}])


def particles(name, position, color, active=False, loop=False, count=24, speed=3.0, size=0.25):
    return obj(name, position, active=active, components=[
        {"type": "ParticleSystem", "playOnAwake": True, "loop": loop, "burstCount": count,
         "startSpeed": speed, "startSize": size, "duration": 1.2, "startColor": list(color)}])


def finish_trigger(root, kind, local):
    """The finish: first child tagged with the finale's kind, then the painted line."""
    return obj("Finish", local, tag="finish", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [12, 3, 1], "center": [0, 1.5, 0]}],
        children=[obj("End", tag=kind),
                  mesh("Line", "box", [0, 0.03, 0], [12, 0.05, 1], "finish")])


def box_model(track, position):
    parts = [f"{track}/Box/Parts/P{i}" for i in range(7)]
    # small, and built when first shown in the middle of the finale: few segments
    part_objs = [mesh(f"P{i}", "sphere", [-1.0 + 0.33 * i, 2.2, 0], 0.3, "box_part", active=False,
                      segments=8)
                 for i in range(7)]
    return obj("Box", position, components=[
        {"type": "Animator"}, {"type": "BOXhead", "L1": parts, "L2": parts, "L3": parts}],
        children=[mesh("Shell", "box", [0, 1, 0], [2.4, 2, 2.4], "box", more=[{"type": "FinalePose"}]),
                  obj("Parts", children=part_objs)])


def girl(name, position, hand_name="HandPos"):
    """The end girl: faces the camera (-z), right hand held out."""
    figure = [
        mesh("Body", "capsule", [0, 0.95, 0], [0.9, 1.0, 0.7], "girl_body"),
        mesh("Head", "sphere", [0, 2.05, 0], 0.75, "girl_skin"),
        mesh("Hair", "sphere", [0, 2.2, -0.12], [0.82, 0.7, 0.78], "girl_hair"),
        mesh("EyeL", "sphere", [-0.15, 2.1, 0.34], 0.12, "eye"),
        mesh("EyeR", "sphere", [0.15, 2.1, 0.34], 0.12, "eye"),
        mesh("Mouth", "box", [0, 1.88, 0.36], [0.22, 0.05, 0.05], "lip_red"),
        mesh("ArmR", "capsule", [-0.62, 1.25, 0.2], [0.22, 0.55, 0.22], "girl_skin", rotation=[-60, 0, 0]),
        obj(hand_name, [-0.62, 1.35, 0.55]),
    ]
    return obj(name, position, rotation=[0, 180, 0], components=[{"type": "Animator"}], children=[
        obj("Figure", components=[{"type": "FinalePose"}], children=figure)])


def end0(track, F, boxes):
    objs = []
    box_names = ["OneCube"] + [f"EndBox{k:02d}" for k in range(1, boxes)]
    bonus = [2, 3, 5]
    d_last = 0.0
    for k, name in enumerate(box_names):
        z = F + 0.15 + BOX_PITCH * k
        d = LIP_GAP * (k + 1) + BOX_PITCH * (k + 1) + 0.3
        d_last = d
        comps = [{"type": "BoxCollider", "isTrigger": True, "size": [1.4, 2.5, 1.4],
                  "center": [0, 1.0, 0]},
                 {"type": "Animator"},
                 {"type": "EndBox", "Pos": f"{name}/Pos", "modelPos": f"{name}/ModelPos",
                  "endpos": f"{track}/Finale0/ChainEnd", "heartmove": f"{track}/Finale0/HeartFinale",
                  "caseani": f"{track}/Finale0/BoxCase", "heartnum": bonus[k % 3]}]
        if k == 0:
            comps[0]["enabled"] = False  # opened by the finish
        children = [mesh("Crate", "box", [0, 0.2, 0], [1.3, 0.4, 1.3], "box",
                         more=[{"type": "FinalePose", "hop": 0.25, "rate": 9, "seconds": 0.7}]),
                    obj("Pos", [0, 0.45, 0]),
                    text("Bonus", [0, 1.0, 0], f"+{bonus[k % 3]}", 0.4, (1, 0.3, 0.45, 1)),
                    # the chain's next stop, placed where the push leaves the next lip in the next box
                    obj("ModelPos", [0, 0, F + CHAIN_AHEAD + d - z])]
        objs.append(obj(name, [0, 0, z], components=comps, children=children))
    tower_z = F + 0.15 + BOX_PITCH * boxes + 5
    view = obj("ViewSeat", [0, 1.6, -10], rotation=[6, 0, 0])
    seat = obj("HeartSmall", [2.4, 0, -0.9], children=[
        mesh("Platform", "cylinder", [0, -0.05, 0], [1.0, 0.1, 1.0], "platform")])
    heart = obj("HeartFinale", [0, -0.3, tower_z - F], tag="end", components=[
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.05},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "End_Heart", "cubeparent": f"{track}/Finale0/Tower/Cubes",
         "fx": [f"{track}/Finale0/FxStart", f"{track}/Finale0/HeartFinale/FxTop"], "cubenum": f"{track}/Finale0/Tower",
         "labelpre": f"{track}/Finale0/LabelPre", "label": f"{track}/Finale0/LabelNew"}],
        children=[view, seat, particles("FxTop", [0, 0.6, -1.0], (1, 0.85, 0.2, 1), loop=True, count=30)])
    tower = obj("Tower", [0, 0.35, tower_z - F], components=[
        {"type": "End_Cube", "End_CubeNum": 100, "CubeParent": f"{track}/Finale0/Tower/Cubes",
         "color": ["#ff5a7a", "#ffa94d", "#ffd43b", "#69db7c", "#4dabf7", "#9775fa"]}],
        children=[obj("Cubes")])
    marker = lambda name, x, words, material: obj(name, [x, 0.35, tower_z - F - 0.7], active=False, children=[
        mesh("Bar", "box", [0, 0, 0], [1.2, 0.14, 0.1], material),
        text("Text", [0, 0.25, -0.06], words, 0.3, billboard=False)])
    case_slots = [obj(f"Slot{i}", [-1.2 + 0.8 * i, 0.3, 0]) for i in range(4)]
    finale = obj("Finale0", [0, 0, F], children=[
        mesh("Floor", "box", [0, -0.15, (tower_z - F + 6) / 2 + 2], [14, 0.3, tower_z - F + 6], "stage"),
        # The chain stops short of the tower: the camera hangs behind the heart counter, which
        # rides on the chain, and must see the tower, not stand inside it.
        obj("ChainEnd", [0, 0, round(min(CHAIN_AHEAD + d_last + 2, tower_z - F - 3), 2)]),
        obj("BoxCase", [4, 0, 6], components=[
            {"type": "casetransani", "casetrans": [f"{track}/Finale0/BoxCase/Slot{i}" for i in range(4)]}],
            children=[mesh("Shelf", "box", [0, 0.1, 0], [3.4, 0.2, 1], "case")] + case_slots),
        tower, heart,
        particles("FxStart", [0, 0.5, tower_z - F - 1.5], (0.3, 0.8, 1, 1), count=30, speed=4),
        # beside the tower and inside a 9:16 screen's width as the climb's camera frames it
        marker("LabelPre", -2.0, "LAST", "marker_pre"),
        marker("LabelNew", -2.0, "NEW", "marker_new"),
    ])
    # points of the finale live under it; EndBox paths name them from the finale root
    for o in objs:
        for c in o["components"]:
            if c["type"] == "EndBox":
                c["Pos"] = f"{track}/Finale0/{o['name']}/Pos"
                c["modelPos"] = f"{track}/Finale0/{o['name']}/ModelPos"
        o["position"][2] -= F
    finale["children"][1:1] = objs
    return [finish_trigger(track, "end0", [0.539, 0, F]), box_model(track, [-4.5, 0, F + 10]), finale]


def staged(track, F, kind):
    n = "Finale1" if kind == "end1" else "Finale2"
    head_offset = -2.1 - CHAIN_AHEAD  # where a two-lip chain's head rides relative to the chain object
    stage = [mesh("Floor", "box", [0, -0.15, 14], [14, 0.3, 26], "stage"),
             mesh("Rug", "cylinder", [0, 0.02, 15], [5, 0.04, 5], "platform"),
             girl("EndGirl", [0, 0, 16]),
             # back and up enough to frame the stage, the chain and the girl together
             obj("CameraNear", [0, 3.0, 6.0]),
             obj("CameraFar", [0, 5.0, 1]),
             particles("Effect", [0, 2.5, 15], (1, 0.8, 0.2, 1), loop=True, count=40, speed=4)]
    n_path = f"{track}/{n}"
    fields = {"endgirlani": f"{n_path}/EndGirl", "camerapos": f"{n_path}/CameraNear",
              "cameraposF": f"{n_path}/CameraFar", "effect": f"{n_path}/Effect",
              "handpos": f"{n_path}/EndGirl/Figure/HandPos"}
    if kind == "end1":
        slots = [obj(f"Slot{i}", [-1.5 + 0.6 * i, 0.35, 0]) for i in range(6)]
        stage += [obj("ListPos", [0, 0, 4]),
                  obj("StagePos", [-1.3, 0, 13.5]),
                  obj("LipEndPos", [1.2, 0, 13.5 - head_offset]),
                  obj("Case", [2.5, 0, 12.5], components=[
                      {"type": "casetransani", "casetrans": [f"{n_path}/Case/Slot{i}" for i in range(6)]}],
                      children=[mesh("Shelf", "box", [0, 0.15, 0], [4, 0.3, 1], "case")] + slots)]
        fields.update({"listpos": f"{n_path}/ListPos", "endpos": f"{n_path}/StagePos",
                       "lipendpos": f"{n_path}/LipEndPos", "caseani": f"{n_path}/Case"})
        comp = {"type": "End_1", **fields}
    else:
        stage += [obj("StagePos", [-1.3, 0, 13.5])]
        fields["endpos"] = f"{n_path}/StagePos"
        comp = {"type": "End_2", **fields}
    # the finale sits on the fourth ancestor of the finish's first child
    arch = obj("Entry", children=[obj("Arch", children=[finish_trigger(track, kind, [0.539, 0, 0])])])
    # the box model at the finish stays beside the road: the flow controller and the failing
    # "end0" finish look it up by name on every track
    return [obj(n, [0, 0, F], components=[comp], children=[arch] + stage),
            box_model(track, [-6.5, 0, F - 3])]


SET_NAME = "FinishSet"


def write_sets(root):
    """The finish sets the generated levels place at their finish: assets/level/finale/<kind>.json,
    one object holding the finish, the box and the finale, with the finish at its origin's z."""
    import os
    out = os.path.join(root, "assets", "level", "finale")
    os.makedirs(out, exist_ok=True)
    for kind in ("end0", "end1", "end2"):
        children = end0(SET_NAME, 0.0, 12) if kind == "end0" else staged(SET_NAME, 0.0, kind)
        with open(os.path.join(out, kind + ".json"), "w") as f:
            json.dump({"name": SET_NAME, "children": children}, f, indent=1)
            f.write("\n")


def main():
    import sys
    if sys.argv[1:] == ["--sets"]:
        import os
        write_sets(os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")))
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("track")
    ap.add_argument("kind", choices=["end0", "end1", "end2"])
    ap.add_argument("--boxes", type=int, default=12)
    ap.add_argument("--finish", type=float, help="z of the finish (default: the track's own)")
    a = ap.parse_args()
    with open(a.track) as f:
        data = json.load(f)
    F = a.finish
    if F is None:  # the finish itself, or the finale root that stands on it
        for c in data["children"]:
            if c["name"] in FINALE_NAMES - {"Box", "OneCube"}:
                F = c["position"][2]
    track = data["name"]
    data["children"] = [c for c in data["children"] if c["name"] not in FINALE_NAMES]
    data["children"] += end0(track, F, a.boxes) if a.kind == "end0" else staged(track, F, a.kind)
    with open(a.track, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
