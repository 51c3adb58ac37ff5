"""Small builders for prefab JSON nodes (see engine/assets/PrefabFormat.md)."""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))

# Physics constraints of bodies that stay in the x-y plane: no z motion, turn about z only.
PLANAR = 4 | 8 | 16


def node(name, components=None, children=None, position=None, rotation=None, scale=None, tag=None,
         active=None, prefab=None):
    n = {}
    if prefab:
        n["prefab"] = prefab
    if name is not None:
        n["name"] = name
    if tag:
        n["tag"] = tag
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = [round(float(v), 4) for v in position]
    if rotation is not None:
        n["rotation"] = [round(float(v), 4) for v in rotation]
    if scale is not None:
        n["scale"] = scale if isinstance(scale, (int, float)) else [round(float(v), 4) for v in scale]
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


def mesh(primitive="Cube", color=(1, 1, 1, 1), **extra):
    return comp("MeshRenderer", primitive=primitive, color=list(color), **extra)


def write(relpath, data):
    path = os.path.join(ROOT, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
