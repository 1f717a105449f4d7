#!/usr/bin/env python3
"""Writes the small fixture tracks of the finale tests: a straight road with four loose lips
and a finish at z 98, one track per finish kind,
and the same three with bad water across the road so that the chain arrives infected.

    python3 tests/finale/data/make_tracks.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "content"))
import finishes  # noqa: E402
import levels  # noqa: E402

FINISH_Z = 98.0


def track(number, kind, infected):
    name = f"Fixture{number}"
    children = [
        {"name": "Road", "components": [
            {"type": "BezierPath", "anchors": [[0, 0, 0], [0, 0, 50], [0, 0, FINISH_Z + 5]]},
            {"type": "RoadMeshCreator", "roadWidth": 12, "thickness": 0.3, "textureTiling": 1,
             "roadMaterial": {"name": "road", "colors": {"_BaseColor": [0.93, 0.86, 0.8, 1]}}}]},
        {"name": "Lips", "children": [levels.lip(name, f"Lip_{i + 3:02d}", [0, 0, 20 + 10 * i]) for i in range(4)]},
    ]
    if infected:
        children.append({"name": "BadWater", "tag": "obswater", "position": [0, 0, 75], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [12, 1.5, 1.5], "center": [0, 0.75, 0]}],
            "children": [{"name": "Surface", "position": [0, 0.02, 0], "scale": [11.8, 0.05, 1.5],
                          "components": [{"type": "MeshFilter", "primitive": "box"},
                                         {"type": "MeshRenderer", "material": "water_bad"}]}]})
    data = {"name": name, "components": [], "children": children}
    if kind == "end0":
        data["children"] += finishes.end0(name, FINISH_Z, 8)
    else:
        data["children"] += finishes.staged(name, FINISH_Z, kind)
    with open(os.path.join(HERE, "level", f"path{number}.json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


for number, (kind, infected) in enumerate(
        [("end0", False), ("end1", False), ("end2", False),
         ("end0", True), ("end1", True), ("end2", True)], start=1):
    track(number, kind, infected)
