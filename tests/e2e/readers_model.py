#!/usr/bin/python3
"""What a model says about itself, read straight from its OBJ file and MTL library, for
the readers' test and the picture test: its materials in the order of their first faces,
their colours and maps, the points each material's faces use, its bounding box. And the
scene that the model's own form should give, written from the same reading: one Shape
per material with only the points, texture points, normals and colours that its faces
use, renumbered, each list inline (no DEF/USE), no point that the model lacks.

The reading is deliberately small and independent of the program: it is the yardstick
the program's scenes are measured against, so it shares none of its code.

Usage:
  readers_model.py facts MODEL.obj [TYPED_TEXTURE]    prints the model's facts as JSON
  readers_model.py scene MODEL.obj TYPED_TEXTURE OUT.wrl
      writes the scene of the model's own form beside the model (urls relative to it)
"""
import json
import math
import os
import sys


def numbers(fields, count):
    values = []
    for text in fields[:count]:
        try:
            values.append(float(text))
        except ValueError:
            values.append(0.0)
    return values


def clamp(value):
    return min(1.0, max(0.0, value))


def read_mtl(path, materials):
    """Adds the library's materials to the dict (a material defined twice keeps the
    first); returns False when the library cannot be read."""
    try:
        with open(path, encoding="latin-1") as library:
            lines = library.read().splitlines()
    except OSError:
        return False
    folder = os.path.dirname(path)
    current = None
    for line in lines:
        fields = line.split("#", 1)[0].split()
        if not fields:
            continue
        keyword = fields[0].lower()
        if keyword == "newmtl":
            name = " ".join(fields[1:])
            current = {} if name in materials else materials.setdefault(name, {})
        elif current is None:
            continue
        elif keyword in ("kd", "ks", "ka", "ke") and len(fields) >= 4:
            current[keyword] = numbers(fields[1:], 3)
        elif keyword in ("ns", "d", "tr") and len(fields) >= 2:
            current[keyword] = numbers(fields[1:], 1)[0]
        elif keyword == "map_kd" and len(fields) >= 2:
            # Options come before the file name; the name is the last field.
            image = fields[-1].replace("\\", "/")
            current["map"] = os.path.normpath(os.path.join(folder, image))
    return True


def read_obj(path):
    points, colours, texture_points, normals = [], [], [], []
    faces = []  # (material, [(v, vt, vn), ...]) with 0-based indices, None where absent
    materials = {}
    libraries = []
    material = None
    folder = os.path.dirname(path)
    with open(path, encoding="latin-1") as obj:
        for line in obj.read().splitlines():
            fields = line.split()
            if not fields:
                continue
            keyword = fields[0]
            if keyword == "v":
                points.append(numbers(fields[1:], 3))
                colours.append([clamp(c) for c in numbers(fields[4:], 3)]
                               if len(fields) >= 7 and not fields[4].startswith("#") else None)
            elif keyword == "vt":
                texture_points.append(numbers(fields[1:], 2))
            elif keyword == "vn":
                normals.append(numbers(fields[1:], 3))
            elif keyword == "mtllib":
                text = line.split(None, 1)[1].strip()
                whole = os.path.join(folder, text.replace("\\", "/"))
                names = [text] if os.path.isfile(whole) else text.split("#", 1)[0].split()
                for name in names:
                    libraries.append(name)
                    read_mtl(os.path.join(folder, name.replace("\\", "/")), materials)
            elif keyword == "usemtl":
                material = line.split(None, 1)[1].split("#", 1)[0].strip() if len(fields) > 1 else ""
            elif keyword == "f":
                corners = []
                for corner in line.split("#", 1)[0].split()[1:]:
                    parts = (corner.split("/") + ["", ""])[:3]
                    lists = (points, texture_points, normals)
                    indices = []
                    for part, values in zip(parts, lists):
                        if part == "":
                            indices.append(None)
                            continue
                        index = int(part)
                        indices.append(index - 1 if index > 0 else len(values) + index)
                    corners.append(tuple(indices))
                if len(corners) >= 3:
                    faces.append((material, corners))
    return {"points": points, "colours": colours, "texture_points": texture_points,
            "normals": normals, "faces": faces, "materials": materials}


def triangles_of(corners):
    """A fan from the first corner: the test models' polygons are convex."""
    return [(corners[0], corners[i], corners[i + 1]) for i in range(1, len(corners) - 1)]


def groups_of(model):
    """Faces by material, in the order of each material's first face; a material that no
    library defines, and faces before any usemtl, fall into the group None."""
    groups = {}
    for material, corners in model["faces"]:
        key = material if material in model["materials"] else None
        groups.setdefault(key, []).extend(triangles_of(corners))
    return groups


def own_form(model):
    """The model's own form applies when a defined material is used or points carry colours."""
    return any(key is not None for key in groups_of(model)) or any(
        c is not None for c in model["colours"])


def shapes_of(model):
    """Each group split into the faces whose corners all carry normals and the others
    (a face set has normals for every face or none)."""
    shapes = []
    for key, triangles in groups_of(model).items():
        with_normals = [t for t in triangles if all(c[2] is not None for c in t)]
        without = [t for t in triangles if not all(c[2] is not None for c in t)]
        for part in (with_normals, without):
            if part:
                shapes.append((key, part))
    return shapes


def appearance(model, key, typed):
    """(diffuse, specular, shininess, ambient, emissive, transparency, url) of a group."""
    if key is None:
        return {"diffuse": [1.0, 1.0, 1.0], "specular": [0.8, 0.8, 0.8], "url": typed}
    m = model["materials"][key]
    look = {}
    if "kd" in m:
        look["diffuse"] = [clamp(c) for c in m["kd"]]
    if "ks" in m:
        look["specular"] = [clamp(c) for c in m["ks"]]
        ns = m.get("ns", 0.0)
        look["shininess"] = clamp((ns if ns > 0 else 1.0) / 128.0)
    elif "ns" in m:
        look["shininess"] = clamp(m["ns"] / 128.0)
    if "ka" in m and "kd" in m:
        shares = [a / d for a, d in zip(m["ka"], m["kd"]) if d > 0]
        if shares:
            look["ambient"] = clamp(sum(shares) / len(shares))
    if "ke" in m:
        look["emissive"] = [clamp(c) for c in m["ke"]]
    if "d" in m:
        look["transparency"] = clamp(1.0 - m["d"])
    elif "tr" in m and m["tr"] < 1.0:
        # Tr 1 is what MeshLab writes for an opaque material.
        look["transparency"] = clamp(m["tr"])
    if "map" in m:
        look["url"] = m["map"]
    return look


def renumber(triangles, slot):
    """The distinct indices of one kind (0 points, 1 texture points, 2 normals) in the
    order of first use, and the triangles' corners renumbered into that list."""
    order, number = [], {}
    for triangle in triangles:
        for corner in triangle:
            index = corner[slot]
            if index is not None and index not in number:
                number[index] = len(order)
                order.append(index)
    return order, number


def facts(model_path, typed=""):
    model = read_obj(model_path)
    folder = os.path.dirname(model_path)
    shapes = []
    low = [math.inf] * 3
    high = [-math.inf] * 3
    for key, triangles in shapes_of(model):
        look = appearance(model, key, typed)
        used, _ = renumber(triangles, 0)
        tex, _ = renumber(triangles, 1)
        nor, _ = renumber(triangles, 2)
        has_tex = bool(model["texture_points"]) and any(c[1] is not None for t in triangles for c in t)
        coloured = any(model["colours"][i] is not None for i in used)
        # A coloured model without texture points shows no texture.
        url = look.get("url") if has_tex or not coloured else None
        if url is not None and key is not None:
            url = os.path.relpath(url, folder)
        for i in used:
            for axis in range(3):
                low[axis] = min(low[axis], model["points"][i][axis])
                high[axis] = max(high[axis], model["points"][i][axis])
        shapes.append({"material": key, "diffuse": look.get("diffuse", [0.8, 0.8, 0.8]),
                       "url": url, "texture_points": len(tex) if has_tex else 0,
                       "normals": len(nor), "colours": coloured, "points": len(used),
                       "triangles": len(triangles)})
    all_used = {c[0] for _, corners in model["faces"] for c in corners}
    return {"own_form": own_form(model), "shapes": shapes, "bbox": [low, high],
            "model_points": len(model["points"]), "used_points": len(all_used),
            "shape_points": sum(s["points"] for s in shapes),
            "triangles": sum(s["triangles"] for s in shapes)}


def number(value):
    return "%.9g" % value


def write_scene(model_path, typed, out_path):
    model = read_obj(model_path)
    folder = os.path.dirname(model_path)
    lines = ["#VRML V2.0 utf8", "# the model's own form, written by tests/e2e/readers_model.py",
             "Group {", "children ["]
    for key, triangles in shapes_of(model):
        look = appearance(model, key, typed)
        used, point_number = renumber(triangles, 0)
        tex, tex_number = renumber(triangles, 1)
        nor, nor_number = renumber(triangles, 2)
        has_tex = bool(model["texture_points"]) and any(c[1] is not None for t in triangles for c in t)
        coloured = any(model["colours"][i] is not None for i in used)
        lines += ["Shape {", "appearance Appearance {", "material Material {"]
        for field, name in (("diffuse", "diffuseColor"), ("specular", "specularColor"),
                            ("emissive", "emissiveColor")):
            if field in look:
                lines.append(name + " " + " ".join(number(c) for c in look[field]))
        for field, name in (("shininess", "shininess"), ("ambient", "ambientIntensity"),
                            ("transparency", "transparency")):
            if field in look:
                lines.append("%s %s" % (name, number(look[field])))
        lines.append("}")
        url = look.get("url") if has_tex or not coloured else None
        if url is not None:
            if key is not None:
                url = os.path.relpath(url, folder)
            lines += ["texture ImageTexture {", 'url "%s"' % url.replace("\\", "\\\\").replace('"', '\\"'), "}"]
        lines += ["}", "geometry IndexedFaceSet {", "coord Coordinate {", "point ["]
        lines += [" ".join(number(x) for x in model["points"][i]) + "," for i in used]
        lines += ["]", "}"]
        if has_tex:
            # A corner without a texture index takes the first texture point.
            if any(c[1] is None for t in triangles for c in t) and 0 not in tex_number:
                tex_number[0] = len(tex)
                tex.append(0)
            lines += ["texCoord TextureCoordinate {", "point ["]
            lines += [" ".join(number(x) for x in model["texture_points"][i]) + "," for i in tex]
            lines += ["]", "}"]
        if nor:
            lines += ["normal Normal {", "vector ["]
            lines += [" ".join(number(x) for x in model["normals"][i]) + "," for i in nor]
            lines += ["]", "}"]
        if coloured:
            lines += ["color Color {", "color ["]
            lines += [" ".join(number(x) for x in (model["colours"][i] or [1.0, 1.0, 1.0])) + ","
                      for i in used]
            lines += ["]", "}", "colorPerVertex TRUE"]
        lines += ["solid FALSE", "creaseAngle 0.5", "coordIndex ["]
        lines += [" %d, %d, %d, -1," % tuple(point_number[c[0]] for c in t) for t in triangles]
        lines.append("]")
        if has_tex:
            lines.append("texCoordIndex [")
            lines += [" %d, %d, %d, -1," % tuple(
                tex_number[c[1] if c[1] is not None else 0] for c in t) for t in triangles]
            lines.append("]")
        if nor:
            lines.append("normalIndex [")
            lines += [" %d, %d, %d, -1," % tuple(nor_number[c[2]] for c in t) for t in triangles]
            lines.append("]")
        lines += ["}", "}"]
    lines += ["]", "}"]
    with open(out_path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "facts":
        print(json.dumps(facts(arguments[1], arguments[2] if len(arguments) > 2 else ""),
                         indent=1))
        return 0
    if len(arguments) == 4 and arguments[0] == "scene":
        write_scene(arguments[1], arguments[2], arguments[3])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
