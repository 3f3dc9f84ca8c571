#!/usr/bin/python3
"""Opens a VRML scene in one independent reader, or reads what a reader wrote of it, and
prints what that reader saw as JSON: whether it loaded, its shapes (points, corners,
diffuse colour, texture url, texture coordinates), its points' bounding box. Then
`check` compares such a report with the model's facts (readers_model.py facts).

  readers_probe.py vtk SCENE.wrl               VTK's vtkVRMLImporter (python3-vtk9)
  readers_probe.py coin SCENE.wrl              Coin, FreeCAD's scene graph (python3-pivy)
  readers_probe.py kicad SCENE.wrl             KiCad 6's VRML plugin, through ctypes
  readers_probe.py x3d READER OUT.x3d          the X3D XML that tovrmlx3d or x3d-tidy wrote
  readers_probe.py meshlab LOG OUT.ply         what meshlabserver said and saved
  blender -b --factory-startup --python readers_probe.py -- blender SCENE.wrl
                                               Blender's X3D/VRML add-on
  readers_probe.py check READER REPORT.json FACTS.json FOLDER
      prints what the reader saw beside what it should have; status 1 when they differ

Every report is a dict: reader, loaded, error, shapes [{points, corners, diffuse,
texture, texcoords}] (None where the reader does not tell), bbox [[x,y,z],[x,y,z]] or
None, vertices and faces where the reader counts the whole scene as one mesh.
"""
import json
import math
import os
import struct
import sys


def report(reader, shapes=None, bbox=None, loaded=True, error="", **extra):
    result = {"reader": reader, "loaded": loaded, "error": error, "shapes": shapes or [],
              "bbox": bbox}
    result.update(extra)
    return result


def shape(points=None, corners=None, diffuse=None, texture=None, texcoords=None):
    return {"points": points, "corners": corners,
            "diffuse": [round(float(c), 6) for c in diffuse] if diffuse is not None else None,
            "texture": texture, "texcoords": texcoords}


def bbox_of(points):
    points = list(points)
    if not points:
        return None
    return [[min(p[a] for p in points) for a in range(3)], [max(p[a] for p in points) for a in range(3)]]


def union(boxes):
    boxes = [b for b in boxes if b is not None]
    if not boxes:
        return None
    return [[min(b[0][a] for b in boxes) for a in range(3)], [max(b[1][a] for b in boxes) for a in range(3)]]


# VTK: one actor per Shape. It reads no ImageTexture (no url), only texture coordinates.
def probe_vtk(scene):
    import vtk
    importer = vtk.vtkVRMLImporter()
    importer.SetFileName(scene)
    importer.Update()
    actors = importer.GetRenderer().GetActors()
    actors.InitTraversal()
    shapes, boxes = [], []
    for _ in range(actors.GetNumberOfItems()):
        actor = actors.GetNextActor()
        data = actor.GetMapper().GetInput()
        corners = sum(data.GetPolys().GetCellSize(i) for i in range(data.GetPolys().GetNumberOfCells()))
        shapes.append(shape(points=data.GetNumberOfPoints(), corners=corners,
                            diffuse=actor.GetProperty().GetDiffuseColor(),
                            texcoords=data.GetPointData().GetTCoords() is not None))
        if data.GetNumberOfPoints():
            b = data.GetBounds()
            boxes.append([[b[0], b[2], b[4]], [b[1], b[3], b[5]]])
    return report("vtk", shapes, union(boxes))


# Coin (FreeCAD's scene graph) through pivy: its VRML 2.0 nodes as read.
def probe_coin(scene):
    from pivy import coin
    source = coin.SoInput()
    if not source.openFile(scene):
        return report("coin", loaded=False, error="cannot open")
    root = coin.SoDB.readAll(source)
    if root is None:
        return report("coin", loaded=False, error="SoDB.readAll gave nothing")
    root.ref()
    search = coin.SoSearchAction()
    search.setType(coin.SoVRMLShape.getClassTypeId())
    search.setInterest(coin.SoSearchAction.ALL)
    search.setSearchingAll(True)
    search.apply(root)
    paths = search.getPaths()
    shapes = []
    for i in range(paths.getLength()):
        node = paths[i].getTail()
        look = node.appearance.getValue()
        material = look.material.getValue() if look else None
        texture = look.texture.getValue() if look else None
        geometry = node.geometry.getValue()
        coordinates = geometry.coord.getValue() if geometry else None
        urls = list(texture.url.getValues()) if texture is not None and texture.isOfType(
            coin.SoVRMLImageTexture.getClassTypeId()) else []
        shapes.append(shape(
            points=coordinates.point.getNum() if coordinates else 0,
            diffuse=material.diffuseColor.getValue().getValue() if material else None,
            texture=urls[0] if urls else None,
            texcoords=geometry.texCoord.getValue() is not None if geometry else False))
    box = coin.SoGetBoundingBoxAction(coin.SbViewportRegion())
    box.apply(root)
    b = box.getBoundingBox()
    bbox = None if b.isEmpty() else [list(b.getMin().getValue()), list(b.getMax().getValue())]
    return report("coin", shapes, bbox)


# KiCad 6's VRML plugin, loaded as KiCad's 3D viewer loads it: Load() gives a scene graph
# (NULL when the plugin rejects the file), S3D::GetModel() the meshes it would draw.
# KiCad takes one VRML unit as 0.1 inch: its positions are the scene's times 2.54.
KICAD_SCALE = 2.54


def probe_kicad(scene):
    import ctypes
    libraries = "/usr/lib/x86_64-linux-gnu"
    graph = ctypes.CDLL(libraries + "/libkicad_3dsg.so.2.0.0", mode=ctypes.RTLD_GLOBAL)
    plugin = ctypes.CDLL(libraries + "/kicad/plugins/3d/libs3d_plugin_vrml.so")

    class vec3(ctypes.Structure):
        _fields_ = [("x", ctypes.c_float), ("y", ctypes.c_float), ("z", ctypes.c_float)]

    class vec2(ctypes.Structure):
        _fields_ = [("x", ctypes.c_float), ("y", ctypes.c_float)]

    class smesh(ctypes.Structure):
        _fields_ = [("vertex_size", ctypes.c_uint), ("positions", ctypes.POINTER(vec3)),
                    ("normals", ctypes.POINTER(vec3)), ("texcoords", ctypes.POINTER(vec2)),
                    ("colours", ctypes.POINTER(vec3)), ("index_size", ctypes.c_uint),
                    ("indices", ctypes.POINTER(ctypes.c_uint)), ("material", ctypes.c_uint)]

    class smaterial(ctypes.Structure):
        _fields_ = [("ambient", vec3), ("diffuse", vec3), ("emissive", vec3), ("specular", vec3),
                    ("shininess", ctypes.c_float), ("transparency", ctypes.c_float)]

    class s3dmodel(ctypes.Structure):
        _fields_ = [("mesh_count", ctypes.c_uint), ("meshes", ctypes.POINTER(smesh)),
                    ("material_count", ctypes.c_uint), ("materials", ctypes.POINTER(smaterial))]

    plugin.GetKicadPluginName.restype = ctypes.c_char_p
    plugin.Load.restype = ctypes.c_void_p
    plugin.Load.argtypes = [ctypes.c_char_p]
    get_model = graph._ZN3S3D8GetModelEP10SCENEGRAPH
    get_model.restype = ctypes.POINTER(s3dmodel)
    get_model.argtypes = [ctypes.c_void_p]
    name = plugin.GetKicadPluginName().decode()
    loaded = plugin.Load(os.path.abspath(scene).encode())
    if not loaded:
        return report("kicad", loaded=False, error="%s rejected the scene" % name)
    model = get_model(loaded)
    if not model:
        return report("kicad", loaded=False, error="no model from the scene graph")
    model = model.contents
    shapes, boxes = [], []
    for i in range(model.mesh_count):
        mesh = model.meshes[i]
        d = model.materials[mesh.material].diffuse if mesh.material < model.material_count else None
        points = [(mesh.positions[j].x / KICAD_SCALE, mesh.positions[j].y / KICAD_SCALE,
                   mesh.positions[j].z / KICAD_SCALE) for j in range(mesh.vertex_size)]
        shapes.append(shape(corners=mesh.index_size,
                            diffuse=(d.x, d.y, d.z) if d is not None else None,
                            texcoords=bool(mesh.texcoords)))
        boxes.append(bbox_of(points))
    return report("kicad", shapes, union(boxes))


# The X3D XML that tovrmlx3d (--encoding xml) or x3d-tidy wrote from the scene: what each
# understood of it, DEF/USE resolved.
def probe_x3d(reader, path):
    import xml.etree.ElementTree as tree
    root = tree.parse(path).getroot()
    defined = {}
    for node in root.iter():
        if "DEF" in node.attrib:
            defined.setdefault(node.attrib["DEF"], node)

    def resolved(node):
        return defined.get(node.attrib["USE"], node) if node is not None and "USE" in node.attrib else node

    def floats(text):
        return [float(x) for x in text.replace(",", " ").split()]

    def strings(text):
        text = text.strip()
        if text.startswith('"'):
            parts = text.split('"')
            return [parts[i] for i in range(1, len(parts), 2)]
        return text.split()

    shapes, boxes = [], []
    for node in root.iter("Shape"):
        node = resolved(node)
        look = resolved(node.find("Appearance"))
        material = resolved(look.find("Material")) if look is not None else None
        texture = resolved(look.find("ImageTexture")) if look is not None else None
        geometry = resolved(node.find("IndexedFaceSet"))
        coordinates = resolved(geometry.find("Coordinate")) if geometry is not None else None
        values = floats(coordinates.attrib.get("point", "")) if coordinates is not None else []
        points = [values[i:i + 3] for i in range(0, len(values) - 2, 3)]
        urls = strings(texture.attrib.get("url", "")) if texture is not None else []
        diffuse = None
        if material is not None:
            diffuse = floats(material.attrib.get("diffuseColor", "0.8 0.8 0.8"))
        shapes.append(shape(points=len(points), diffuse=diffuse, texture=urls[0] if urls else None,
                            texcoords=geometry is not None and geometry.find("TextureCoordinate") is not None))
        boxes.append(bbox_of(points))
    return report(reader, shapes, union(boxes))


# MeshLab: meshlabserver's "loaded has N vn M fn", and the PLY it saved with vertex
# colours and wedge texture coordinates: its points (for the box), the colours it gave
# them (MeshLab turns each Shape's diffuse colour into its points' colour) and the
# textures it kept (a "comment TextureFile" line each).
def probe_meshlab(log, ply):
    import re
    text = open(log, errors="replace").read()
    found = re.search(r"loaded has (\d+) vn (\d+) fn", text)
    if not found:
        return report("meshlab", loaded=False, error=text[-400:])
    vertices, faces = int(found.group(1)), int(found.group(2))
    textures, properties, header = [], [], []
    with open(ply, "rb") as f:
        in_vertex = False
        count = 0
        while True:
            line = f.readline().decode("latin-1").strip()
            if line == "end_header" or not line:
                break
            fields = line.split()
            if line.startswith("comment TextureFile "):
                textures.append(line[len("comment TextureFile "):])
            elif fields[0] == "element":
                in_vertex = fields[1] == "vertex"
                if in_vertex:
                    count = int(fields[2])
            elif fields[0] == "property" and in_vertex:
                properties.append((fields[1], fields[2]))
        sizes = {"float": "f", "double": "d", "uchar": "B", "char": "b", "int": "i", "uint": "I",
                 "short": "h", "ushort": "H"}
        layout = "<" + "".join(sizes[kind] for kind, _ in properties)
        names = [name for _, name in properties]
        step = struct.calcsize(layout)
        data = f.read(step * count)
    rows = [struct.unpack_from(layout, data, i * step) for i in range(count)]
    colours = set()
    if "red" in names:
        r, g, b = names.index("red"), names.index("green"), names.index("blue")
        colours = {(row[r], row[g], row[b]) for row in rows}
    return report("meshlab", [], bbox_of(row[:3] for row in rows), vertices=vertices, faces=faces,
                  textures=textures, colours=sorted([c / 255.0 for c in colour] for colour in colours))


# Blender 3.4's X3D/VRML add-on. On Python 3.11 it fails at once: it opens the file with
# mode "rU", which Python 3.11 refuses ("invalid mode: 'rU'"). The "U" has meant nothing
# since Python 3, so open() is given the mode without it, and the add-on reads as it should.
def probe_blender(scene):
    import builtins
    import bpy
    plain_open = builtins.open

    def open_without_u(file, mode="r", *args, **kwargs):
        if isinstance(mode, str):
            mode = mode.replace("U", "")
        return plain_open(file, mode, *args, **kwargs)

    builtins.open = open_without_u
    bpy.ops.wm.read_factory_settings(use_empty=True)
    # The scene's own axes: no turn from VRML's Y up to Blender's Z up.
    result = bpy.ops.import_scene.x3d(filepath=os.path.abspath(scene), axis_forward="Y", axis_up="Z")
    if "FINISHED" not in result:
        return report("blender", loaded=False, error=str(result))
    shapes, boxes = [], []
    for item in bpy.data.objects:
        if item.type != "MESH":
            continue
        mesh = item.data
        diffuse, texture = None, None
        for material in mesh.materials:
            if material is None:
                continue
            diffuse = list(material.diffuse_color)[:3]
            if material.use_nodes:
                for node in material.node_tree.nodes:
                    if node.type == "TEX_IMAGE" and node.image is not None:
                        # The image counts only when Blender could read its pixels.
                        if node.image.size[0] > 0:
                            texture = bpy.path.abspath(node.image.filepath)
        points = [tuple(item.matrix_world @ v.co) for v in mesh.vertices]
        shapes.append(shape(points=len(mesh.vertices), diffuse=diffuse, texture=texture,
                            texcoords=len(mesh.uv_layers) > 0))
        boxes.append(bbox_of(points))
    return report("blender", shapes, union(boxes))


# What each reader is expected to tell, and how its shapes are matched with the model's.
def close(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def describe(item):
    """A shape in a few words, the reader's or the model's."""
    words = []
    for field in ("points", "corners", "triangles", "diffuse", "texture", "url", "texcoords"):
        if item.get(field) is not None:
            value = item[field]
            if field == "diffuse":
                value = " ".join("%.3g" % c for c in value)
            words.append("%s %s" % (field, value))
    return ", ".join(words)


def check(reader, seen, facts, folder):
    problems = []
    if not seen.get("loaded"):
        return ["%s did not load the scene: %s" % (reader, seen.get("error"))]
    wanted = facts["shapes"]
    own = facts["own_form"]
    low, high = facts["bbox"]
    size = max(h - l for l, h in zip(low, high)) or 1.0
    if reader == "meshlab":
        # One mesh: every Shape's points are added to it, the faces triangulated.
        if own and seen["vertices"] != facts["shape_points"]:
            problems.append("%d vertices, the Shapes' own points are %d (the model has %d)" % (
                seen["vertices"], facts["shape_points"], facts["used_points"]))
        if seen["faces"] != facts["triangles"]:
            problems.append("%d faces, not %d" % (seen["faces"], facts["triangles"]))
        urls = sorted({os.path.realpath(os.path.join(folder, s["url"])) for s in wanted if s["url"]})
        kept = sorted({os.path.realpath(os.path.join(folder, k)) for k in seen["textures"]})
        if urls != kept:
            problems.append("textures %s, not %s" % (kept, urls))
        diffuse = []
        for s in wanted:
            if not any(close(s["diffuse"], d, 0.01) for d in diffuse):
                diffuse.append(s["diffuse"])
        colours = seen.get("colours") or []
        missing = [d for d in diffuse if not any(close(d, c, 0.01) for c in colours)]
        extra = [c for c in colours if not any(close(d, c, 0.01) for d in diffuse)]
        if missing or extra:
            problems.append("point colours %s, the materials' are %s" % (colours[:8], diffuse[:8]))
    else:
        if len(seen["shapes"]) != len(wanted):
            problems.append("%d shapes, not %d" % (len(seen["shapes"]), len(wanted)))
        unmatched = list(range(len(wanted)))
        for number, got in enumerate(seen["shapes"]):
            match = None
            for i in unmatched:
                w = wanted[i]
                if got["diffuse"] is not None and not close(got["diffuse"], w["diffuse"], 0.01):
                    continue
                if reader in ("vtk", "kicad"):
                    # No urls: VTK keeps texture coordinates only, KiCad neither.
                    if reader == "vtk" and got["texcoords"] != (w["texture_points"] > 0):
                        continue
                else:
                    # The same file, however the url reaches it (a folder of the model
                    # may be a link).
                    want_url = os.path.realpath(os.path.join(folder, w["url"])) if w["url"] else None
                    got_url = os.path.realpath(os.path.join(folder, got["texture"])) if got["texture"] else None
                    if want_url != got_url:
                        continue
                if own and got["points"] is not None:
                    allowed = {w["points"]}
                    if reader == "vtk":
                        # VTK copies every corner of a Shape whose texture points or
                        # normals are not one-to-one with its points.
                        allowed.add(3 * w["triangles"])
                    if got["points"] not in allowed:
                        continue
                if got["corners"] is not None and reader in ("kicad", "three") and got["corners"] != 3 * w["triangles"]:
                    continue
                match = i
                break
            if match is None:
                problems.append("shape %d (%s) matches none of the model's shapes left (%s)" % (
                    number + 1, describe(got), "; ".join(describe(wanted[i]) for i in unmatched[:6])))
            else:
                unmatched.remove(match)
    if own:
        box = seen.get("bbox")
        if box is None or not (close(box[0], low, 1e-4 * size) and close(box[1], high, 1e-4 * size)):
            problems.append("bounding box %s, the model's is %s" % (box, [low, high]))
    return problems


def main(arguments):
    if "--" in arguments:
        arguments = arguments[arguments.index("--") + 1:]
    kind = arguments[0] if arguments else ""
    if kind == "check" and len(arguments) == 5:
        seen = json.load(open(arguments[2]))
        facts = json.load(open(arguments[3]))
        problems = check(arguments[1], seen, facts, arguments[4])
        for problem in problems:
            print("%s: %s" % (arguments[1], problem))
        return 1 if problems else 0
    try:
        if kind == "vtk":
            result = probe_vtk(arguments[1])
        elif kind == "coin":
            result = probe_coin(arguments[1])
        elif kind == "kicad":
            result = probe_kicad(arguments[1])
        elif kind == "x3d":
            result = probe_x3d(arguments[1], arguments[2])
        elif kind == "meshlab":
            result = probe_meshlab(arguments[1], arguments[2])
        elif kind == "blender":
            result = probe_blender(arguments[1])
        else:
            sys.stderr.write(__doc__)
            return 2
    except Exception as error:  # a reader that fails to load says so in its report
        result = report(kind, loaded=False, error="%s: %s" % (type(error).__name__, error))
    print("REPORT " + json.dumps(result))
    return 0


if __name__ == "__main__":
    code = main(sys.argv[1:])
    if "bpy" not in sys.modules:
        sys.exit(code)
