#!/usr/bin/env python3
"""Writes the runner scene (data/scene/*.json) from the layouts below.

Run from anywhere: `python3 tools/scene/build_scene.py`. The JSON it writes is committed; the game and
CI read only the JSON, never this script. Edit the layouts here and re-run rather than editing the JSON
by hand, so the ten pieces keep one geometry.

Geometry (piece-local, y up): a piece runs along +x from its root (x = 0) to its "End" (x = length) on
the centre line z = 0. The floor is a deck 4 wide (z -2 .. 2) whose top is y = 0; the character's feet
and the "Path" points are at y = 0. The runner's sideways axis is world -z, so +z is the left of the
screen. Lanes are z = +1.2 (left), 0 (centre) and -1.2 (right).

Each piece has one gap (GAP long, across the whole deck) that only its active bridge spans:
- "bridge": a plank one lane wide, flush with the deck, over the gap;
- "bridge1": the same plank standing upright at the near edge of the gap, centred on the plain bridge's
  position (the set-up moves it there); turned to (0, 0, -82.5) it lies over the gap;
- "bridge3": posts (child 0) and a pivot (child 1) with two inactive leaves; opened (pivot at yaw -15,
  leaves at yaw 75) the leaves lie over the gap. bridge3 itself is turned -60 about y so that the opened
  leaves line up with the deck.
Everything the floor probe must see (deck tiles, bridges, leaves) is on FLOOR_LAYER; pickups, buttons
and triggers are not.

Primitive meshes are unit sized and centred: box 1 x 1 x 1, sphere 1 across, cylinder and capsule 1
across and 2 tall.
"""

import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "data", "scene")

FLOOR_LAYER = 8
RAGDOLL_LAYER = 9
UI_LAYER = 5

HALF_WIDTH = 2.0  # the deck spans z -2 .. 2
LEFT, CENTRE, RIGHT = 1.2, 0.0, -1.2
GAP = 2.2
BRIDGE_OFFSET = 0.15  # the plank's centre lies this far into the gap
BRIDGE_Y = -0.25
BRIDGE_HALF_LENGTH = 2.4
BEND_OVERLAP = 0.8  # deck tiles reach this far past a bend so the outer corner has no notch
SEAM_OVERLAP = 0.02  # and this far past the piece's ends
PATH_STEP = 5.0
PICKUP_HEIGHT = 0.8  # coins and pickups hover this far above the deck; their shadows lie on it

# Start of the level (the generator puts the start piece's root there); used only for decoration.
TRACK_ORIGIN = (0.0, -0.254, 1.236)


# ------------------------------------------------------------------------------------------ helpers

def num(v):
    v = round(float(v), 4)
    if v == 0:
        return 0
    return int(v) if v == int(v) else v


def vec(*values):
    return [num(v) for v in values]


def obj(name, pos=None, rot=None, scale=None, tag=None, layer=None, active=None, components=None,
        children=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None and any(num(v) != 0 for v in pos):
        o["position"] = vec(*pos)
    if rot is not None and any(num(v) != 0 for v in rot):
        o["rotation"] = vec(*rot)
    if scale is not None and any(num(v) != 1 for v in scale):
        o["scale"] = vec(*scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_name, **fields):
    c = {"type": type_name}
    for k, v in fields.items():
        c[k] = v
    return c


def box_mesh(material):
    return comp("MeshRenderer", mesh="box", materials=[material])


def mesh(shape, material):
    return comp("MeshRenderer", mesh=shape, materials=[material])


def visual(name, shape, material, pos, scale, rot=None, active=None):
    return obj(name, pos=pos, rot=rot, scale=scale, active=active, components=[mesh(shape, material)])


def trigger_box(size, center):
    return comp("BoxCollider", isTrigger=True, size=vec(*size), center=vec(*center))


def yaw_between(ax, az, bx, bz):
    """Degrees about y that turn local +x onto the direction from a to b."""
    return math.degrees(math.atan2(-(bz - az), bx - ax))


def turn_y(x, z, degrees):
    """A point turned about y by the engine's convention (+x goes to (cos, -sin))."""
    t = math.radians(degrees)
    return x * math.cos(t) + z * math.sin(t), -x * math.sin(t) + z * math.cos(t)


# ------------------------------------------------------------------------------------------ JSON out

def compact(value):
    return json.dumps(value, separators=(", ", ": "), ensure_ascii=False)


def fmt(value, indent=0, lead=0, width=120):
    """JSON with one scene object per line where it fits: an object's own keys on its first line, then
    its components (one a line if they do not fit together) and its children."""
    one = compact(value)
    if not isinstance(value, (dict, list)) or indent + lead + len(one) <= width or not value:
        return one
    pad = " " * (indent + 4)
    if isinstance(value, dict) and "name" in value:
        head = {k: v for k, v in value.items() if k not in ("components", "children")}
        lines = [compact(head)[:-1]]
        comps = value.get("components")
        if comps:
            key = '"components": '
            cs = compact(comps)
            if indent + 4 + len(key) + len(cs) <= width:
                lines.append(pad + key + cs)
            else:
                inner = ",\n".join(pad + "    " + fmt(c, indent + 8, 0, width) for c in comps)
                lines.append(pad + key + "[\n" + inner + "\n" + pad + "]")
        kids = value.get("children")
        if kids:
            inner = ",\n".join(pad + "    " + fmt(c, indent + 8, 0, width) for c in kids)
            lines.append(pad + '"children": [\n' + inner + "\n" + pad + "]")
        return ",\n".join(lines) + "}"
    if isinstance(value, dict):
        items = []
        for k, v in value.items():
            key = json.dumps(k) + ": "
            items.append(pad + key + fmt(v, indent + 4, len(key), width))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + fmt(v, indent + 4, 0, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write(rel, value, header=None):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = ""
    if header:
        text += "".join("// " + line + "\n" for line in header)
    text += fmt(value) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# ------------------------------------------------------------------------------------------ materials

MATERIALS = {
    "Deck": "#e6f0f7",
    "Column": "#b9cfe0",
    "Sea": "#2a6cb0",
    "Bridge": "#a0703f",
    "BridgeWood": "#8d6a4a",
    "BridgeBlue": "#1f5fff",
    "BridgeRed": "#e0242a",
    "Post": "#56707f",
    "Leaf": "#5aaef0",
    "ButtonBlue": "#1a56ff",
    "ButtonRed": "#e31b1b",
    "ButtonBase": "#353b47",
    "GateBlue": "#2a9dff",
    "GateRed": "#ff4a14",
    "Mark": "#ffffff",
    "Coin": "#ffc61a",
    "Ice": "#a6e6ff",
    "IceFloor": "#c6f1ff",
    "Fire": "#ff5a00",
    "FireFloor": "#ff3a12",
    "Obstacle": "#262b36",
    "Spike": "#3d4656",
    "OvenFrame": "#8c2a14",
    "OvenDoor": "#ff7a45",
    "FridgeFrame": "#6fa9d6",
    "FridgeDoor": "#e4f3ff",
    "Lamp": "#fff39a",
    "FinishWhite": "#ffffff",
    "FinishBlack": "#14161a",
    "WinArch": "#ffcf40",
    # The frost cover writes "Girl" (the model's material); the runner's parts wear the Runner* colours
    # and take its frost amounts every frame.
    "Girl": {"color": "#ff86ae", "floats": {"Vector1_3CD651F7": 0, "ice_level": 0}},
    "RunnerJacket": "#f04a32",
    "RunnerTrim": "#ffffff",
    "RunnerPants": "#2c3f78",
    "RunnerBoots": "#3a2924",
    "RunnerSkin": "#ffcfa6",
    "RunnerHair": "#3a251a",
    "RunnerScarf": "#17b39a",
    "RunnerEyes": "#1c1b29",
    "BonusFrame": "#eef3f6",
    "Honey": "#ffb000",
    "Mark2": "#5fd35f",
    "Mark3": "#ff9d2e",
    "Mark5": "#ff3b3b",
    "RoadBlock": "#ffffff",
    "Igloo": "#f4f9fc",
    "Floe": "#e4f1fa",
    "Iceberg": "#cfe5f4",
}


# ------------------------------------------------------------------------------------------ pieces

class Piece:
    def __init__(self, name, length, bends=None):
        self.name = name
        self.length = length
        # Centre line as a polyline of (x, z) corners; straight along z = 0 unless it bends.
        self.line = bends or [(0.0, 0.0), (length, 0.0)]
        self.gaps = []
        self.puzzle_children = []
        self.gate_children = []
        self.items = []
        self.decor = []
        self.has_end = True

    def centre(self, x):
        pts = self.line
        for (ax, az), (bx, bz) in zip(pts, pts[1:]):
            if ax <= x <= bx:
                return az + (bz - az) * (x - ax) / (bx - ax)
        return pts[-1][1]

    # --- the puzzle -------------------------------------------------------------------------------
    def puzzle(self, g0, p1, bridge3_lane, bridge3_width, button_lead=8.0, stowed=False):
        """Gap from g0 to g0 + GAP; "button1Pos" in lane p1 (the plain and colour bridges go there),
        "button2Pos" in the other lane; bridge3 one leaf-pair wide at its own lane."""
        zc = self.centre(g0)
        if not stowed:
            self.gaps.append((g0, g0 + GAP))
        bx = g0 + BRIDGE_OFFSET
        by = -3.0 if stowed else BRIDGE_Y
        bridge = obj("bridge", pos=(bx, by, zc + p1), scale=(2 * BRIDGE_HALF_LENGTH, 0.54, 1.6),
                     layer=FLOOR_LAYER, components=[box_mesh("Bridge"), comp("BoxCollider")])
        bridge1 = obj("bridge1", pos=(bx, by, zc + p1), scale=(0.2, 2 * BRIDGE_HALF_LENGTH, 1.6),
                      tag="bridgePositioner", layer=FLOOR_LAYER,
                      components=[box_mesh("BridgeWood"), comp("BoxCollider"), comp("BridgeColor")])
        # bridge3: turned -60 about y so that pivot (-15) and leaves (+75) end up along the deck.
        posts = []
        for i, (px, pz) in enumerate([(-1, 1), (-1, -1)]):
            posts.append(visual("Post%d" % (i + 1), "cylinder", "Post",
                                (px * (GAP / 2 + 0.25), 0.4, pz * (bridge3_width / 2 + 0.2)),
                                (0.22, 0.4, 0.22)))
        span = GAP + 0.5
        leaves = []
        for name, sign in (("LeafA", -1), ("LeafB", 1)):
            lx, lz = turn_y(sign * span / 4, 0.0, 75.0)
            leaves.append(obj(name, pos=(lx, -0.13, lz), scale=(span / 2 + 0.1, 0.3, bridge3_width),
                              layer=FLOOR_LAYER, active=False,
                              components=[box_mesh("Leaf"), comp("BoxCollider")]))
        bridge3 = obj("bridge3", pos=(g0 + GAP / 2, -3.0 if stowed else 0.0, zc + bridge3_lane),
                      rot=(0, -60, 0), children=[
                          obj("Posts", rot=(0, 60, 0), children=posts),
                          obj("Pivot", children=leaves),
                      ])
        self.puzzle_children += [
            obj("button1Pos", pos=(g0 - button_lead, 0, zc + p1)),
            obj("button2Pos", pos=(g0 - button_lead, 0, zc - p1)),
            bridge, bridge1, bridge3,
        ]

    # --- gates ------------------------------------------------------------------------------------
    def gate_button(self, colour, x, lane):
        name = "buttonG1Pos" if colour == "blue" else "buttonG2Pos"
        self.gate_children.append(obj(name, pos=(x, 0, self.centre(x) + lane)))

    def gate(self, kind, x, lane):
        """kind "fridge" (opened by the blue gate button) or "oven" (red). Lane-wide; child 0 the "Hit"
        blocker, child 1 the door (its pivot at the top, so scaling it to 0 rolls it up), child 3 a lamp
        that the "Gate" contact lights."""
        frame, door = ("FridgeFrame", "FridgeDoor") if kind == "fridge" else ("OvenFrame", "OvenDoor")
        z = self.centre(x) + lane
        self.gate_children.append(obj(
            kind + "_gate", pos=(x, 0, z), tag="Gate",
            components=[trigger_box((1.2, 2.6, 1.6), (0, 1.3, 0))],
            children=[
                obj("Hit", tag="Hit", components=[trigger_box((0.6, 2.4, 1.6), (0, 1.2, 0))]),
                obj("Door", pos=(0, 2.5, 0), children=[
                    visual("Panel", "box", door, (0, -1.25, 0), (0.16, 2.5, 1.5))]),
                obj("Frame", children=[
                    visual("PostL", "box", frame, (0, 1.4, 0.9), (0.3, 2.8, 0.2)),
                    visual("PostR", "box", frame, (0, 1.4, -0.9), (0.3, 2.8, 0.2)),
                    visual("Top", "box", frame, (0, 2.85, 0), (0.4, 0.3, 2.1)),
                ]),
                visual("Lamp", "sphere", "Lamp", (0, 3.25, 0), (0.4, 0.4, 0.4), active=False),
            ]))

    # --- things on the deck -----------------------------------------------------------------------
    def coins(self, lane, xs):
        for x in xs:
            self.items.append(coin((x, PICKUP_HEIGHT, self.centre(x) + lane)))

    def ice(self, x, lane):
        self.items.append(ice_pickup((x, PICKUP_HEIGHT, self.centre(x) + lane)))

    def fire(self, x, lane):
        self.items.append(fire_pickup((x, PICKUP_HEIGHT, self.centre(x) + lane)))

    def rock(self, x, lane, size_x=0.9, size_z=1.0, height=0.9, name="Rock"):
        """A "Hit" obstacle; size_z is its width across the deck."""
        z = self.centre(x) + lane
        self.items.append(obj(name, pos=(x, height / 2, z), scale=(size_x, height, size_z), tag="Hit",
                              components=[comp("BoxCollider", isTrigger=True), box_mesh("Obstacle"),
                                          shadow(0.75 * max(size_x, size_z), height / 2, 0.35)]))

    def spikes(self, x, lane, width=1.0):
        z = self.centre(x) + lane
        n = 3
        kids = [visual("Spike%d" % (i + 1), "box", "Spike",
                       (0, 0.6, (i - (n - 1) / 2) * width / n), (0.25, 1.2, 0.22), rot=(0, 45, 0))
                for i in range(n)]
        self.items.append(obj("Spikes", pos=(x, 0, z), tag="Hit",
                              components=[trigger_box((0.5, 1.2, width), (0, 0.6, 0)), shadow(0.6 * width, 0)],
                              children=kids))

    def floor_effect(self, kind, x0, x1, z0, z1):
        """An "IcePath" or "FirePath" trigger volume on top of the deck (z0 .. z1 around the centre)."""
        zc = self.centre((x0 + x1) / 2)
        length, width = x1 - x0, z1 - z0
        surface = "IceFloor" if kind == "IcePath" else "FireFloor"
        effect = "frost" if kind == "IcePath" else "flames"
        self.items.append(obj(kind, pos=((x0 + x1) / 2, 0, zc + (z0 + z1) / 2), tag=kind,
                              components=[trigger_box((length, 1.2, width), (0, 0.6, 0))],
                              children=[obj("Surface", pos=(0, 0.02, 0), scale=(length, 0.04, width),
                                            components=[box_mesh(surface),
                                                        comp("ParticleEffect", kind=effect, loop=True)])]))

    def rotate_trigger(self, x):
        self.items.append(obj("RotateTrigger", pos=(x, 0, self.centre(x)), tag="RotateTrigger",
                              components=[trigger_box((0.5, 3, 7), (0, 1.5, 0))]))

    # --- build ------------------------------------------------------------------------------------
    def path_points(self):
        pts = []
        x = PATH_STEP / 2
        while x < self.length:
            pts.append(obj("Path", pos=(x, 0, self.centre(x)), tag="Path"))
            x += PATH_STEP
        return pts

    def floor_tiles(self):
        tiles = []
        pts = self.line
        segments = list(zip(pts, pts[1:]))
        for i, ((ax, az), (bx, bz)) in enumerate(segments):
            # Pieces of this segment that are not in a gap (gaps lie on straight runs).
            runs = [(ax, bx)]
            for g0, g1 in self.gaps:
                cut = []
                for r0, r1 in runs:
                    if g1 <= r0 or g0 >= r1:
                        cut.append((r0, r1))
                        continue
                    if g0 > r0:
                        cut.append((r0, g0))
                    if g1 < r1:
                        cut.append((g1, r1))
                runs = cut
            for r0, r1 in runs:
                z0 = az + (bz - az) * (r0 - ax) / (bx - ax)
                z1 = az + (bz - az) * (r1 - ax) / (bx - ax)
                seg = math.hypot(r1 - r0, z1 - z0)
                ux, uz = (r1 - r0) / seg, (z1 - z0) / seg
                ext0 = self.overlap(segments, i, 0) if r0 == ax else 0.0
                ext1 = self.overlap(segments, i, 1) if r1 == bx else 0.0
                sx, sz = r0 - ux * ext0, z0 - uz * ext0
                ex, ez = r1 + ux * ext1, z1 + uz * ext1
                length = seg + ext0 + ext1
                tiles.append(obj("Floor", pos=((sx + ex) / 2, -0.5, (sz + ez) / 2),
                                 rot=(0, yaw_between(sx, sz, ex, ez), 0),
                                 scale=(length, 1, 2 * HALF_WIDTH), layer=FLOOR_LAYER,
                                 components=[box_mesh("Deck"), comp("BoxCollider")]))
        return tiles

    @staticmethod
    def overlap(segments, i, end):
        """How far tile i reaches past its start (end 0) or its end (end 1)."""
        j = i - 1 if end == 0 else i + 1
        if j < 0 or j >= len(segments):
            return SEAM_OVERLAP
        def slope(k):
            (ax, az), (bx, bz) = segments[k]
            return (bz - az) / (bx - ax)
        return BEND_OVERLAP if slope(i) != slope(j) else 0.0

    def columns(self):
        # Supports down to the sea, under the deck away from the gaps; decoration only.
        out = []
        x = 4.0
        while x < self.length - 2:
            if not any(g0 - 1.5 < x < g1 + 1.5 for g0, g1 in self.gaps):
                out.append(visual("Column", "box", "Column", (x, -4.5, self.centre(x)), (1.4, 7, 1.4)))
            x += 18.0
        return out

    def build(self):
        children = self.path_points()
        if self.has_end:
            children.append(obj("End", pos=(self.length, 0, self.centre(self.length))))
        children += self.puzzle_children + self.gate_children + self.floor_tiles()
        children += self.items + self.columns() + self.decor
        return obj(self.name, children=children)


# ------------------------------------------------------------------------------------------ templates

# Pickups are single objects (collider and mesh together) to keep the object count of long levels down;
# a sphere collider's radius is scaled by the object's largest axis.
def shadow(radius, height, opacity=0.3):
    """A soft blob on the deck, `height` below the object's origin."""
    return comp("ContactShadow", radius=radius, height=height, opacity=opacity)


def coin(pos):
    return obj("Coin", pos=pos, rot=(0, 0, 90), scale=(0.6, 0.05, 0.6), tag="money",
               components=[comp("SphereCollider", isTrigger=True, radius=0.6667), mesh("cylinder", "Coin"),
                           shadow(0.3, PICKUP_HEIGHT)])


def ice_pickup(pos):
    return obj("IcePickup", pos=pos, scale=(0.5, 0.5, 0.5), tag="Ice",
               components=[comp("SphereCollider", isTrigger=True, radius=0.9), mesh("box", "Ice"),
                           comp("RotateCollectables", rotateDirection=[0, 360, 0]), shadow(0.38, PICKUP_HEIGHT)])


def fire_pickup(pos):
    return obj("FirePickup", pos=pos, scale=(0.55, 0.75, 0.55), tag="Fire",
               components=[comp("SphereCollider", isTrigger=True, radius=0.6), mesh("sphere", "Fire"),
                           comp("RotateCollectables", rotateDirection=[0, 360, 0]), shadow(0.36, PICKUP_HEIGHT)])


def bridge_button(name, tag, colour):
    # Child 0 sinks when pressed; child 1 is the tagged trigger (a direct child of the root).
    return obj(name, children=[
        visual("Cap", "cylinder", colour, (0, 0.12, 0), (1.0, 0.05, 1.0)),
        obj("Trigger", tag=tag, components=[trigger_box((1.2, 1.0, 1.2), (0, 0.5, 0))]),
        visual("Base", "cylinder", "ButtonBase", (0, 0.04, 0), (1.3, 0.04, 1.3)),
    ])


def gate_button(name, tag, colour):
    return obj(name, children=[
        visual("Cap", "box", colour, (0, 0.1, 0), (1.1, 0.1, 1.1)),
        obj("Trigger", tag=tag, components=[trigger_box((1.2, 1.0, 1.2), (0, 0.5, 0))]),
        visual("Base", "box", "ButtonBase", (0, 0.04, 0), (1.35, 0.08, 1.35)),
        visual("Mark", "box", "Mark", (0, 0.16, 0), (0.7, 0.03, 0.16), rot=(0, 45, 0)),
    ])


def effect_template(name, kind, duration):
    return obj(name, components=[comp("ParticleEffect", kind=kind, loop=False, duration=duration)])


def flying_coin():
    return obj("FlyingCoin", layer=UI_LAYER, components=[
        comp("RectTransform", sizeDelta=[56, 56]),
        comp("Image", sprite="coin", color="#ffc61a", raycastTarget=False)])


# ------------------------------------------------------------------------------------------ layouts

def layouts():
    pieces = []

    # Easy: one bridge puzzle, a few coins and pickups.
    p = Piece("Track1", 40)
    p.coins(CENTRE, [11, 13, 15])
    p.ice(13, RIGHT)
    p.puzzle(26, LEFT, CENTRE, 2.4)
    p.coins(LEFT, [21, 23])
    p.coins(CENTRE, [31, 33, 35])
    p.ice(36, LEFT)
    p.fire(36, RIGHT)
    pieces.append(p)

    p = Piece("Track2", 40)
    p.coins(RIGHT, [5, 7, 9, 11])
    p.fire(8, LEFT)
    p.rock(12, CENTRE, size_z=0.9, height=0.7)
    p.puzzle(24, RIGHT, LEFT, 1.8)
    p.coins(CENTRE, [29, 31, 33])
    p.ice(35, LEFT)
    p.ice(35, RIGHT)
    pieces.append(p)

    p = Piece("Track3", 44)
    p.rock(8, CENTRE)
    p.floor_effect("IcePath", 10, 17, -2.0, -0.4)
    p.coins(LEFT, [10, 12, 14, 16])
    p.puzzle(30, LEFT, RIGHT, 1.8)
    p.fire(36, LEFT)
    p.ice(38, RIGHT)
    p.coins(CENTRE, [35, 37, 39, 41])
    pieces.append(p)

    # Medium (from level 4): gates, fire floors.
    p = Piece("Track4", 48)
    p.gate_button("blue", 8, LEFT)
    p.gate_button("red", 8, RIGHT)
    p.coins(LEFT, [11, 13])
    p.coins(RIGHT, [11, 13])
    p.gate("fridge", 16, LEFT)
    p.gate("oven", 16, RIGHT)
    p.rock(16, CENTRE, size_x=0.8, size_z=0.8, height=2.4, name="Pillar")
    p.ice(22, CENTRE)
    p.fire(24, LEFT)
    p.ice(24, RIGHT)
    p.puzzle(36, RIGHT, LEFT, 1.8)
    p.coins(CENTRE, [41, 43, 45])
    pieces.append(p)

    p = Piece("Track5", 48)
    p.floor_effect("FirePath", 6, 16, -2.0, 0.4)
    p.coins(LEFT, [7, 9, 11, 13, 15])
    p.ice(17, LEFT)
    p.rock(20, LEFT)
    p.puzzle(32, LEFT, CENTRE, 2.0)
    p.floor_effect("IcePath", 37, 44, -2.0, -0.4)
    p.fire(40, LEFT)
    p.coins(CENTRE, [38, 40, 42])
    pieces.append(p)

    # Harder (from level 7): a bend out and back, narrow lanes, gates.
    p = Piece("Track6", 62, bends=[(0, 0), (10, 0), (20, 3), (30, 3), (40, 0), (62, 0)])
    p.rotate_trigger(7)
    p.coins(CENTRE, [12, 14, 16, 18])
    p.fire(22, LEFT)
    p.ice(22, RIGHT)
    p.spikes(26, LEFT)
    p.spikes(26, RIGHT)
    p.coins(CENTRE, [28, 32, 34, 36])
    p.rotate_trigger(46)
    p.puzzle(54, RIGHT, RIGHT, 1.6)
    p.coins(CENTRE, [58, 60])
    pieces.append(p)

    p = Piece("Track7", 56)
    p.rock(8, LEFT, size_z=1.0)
    p.rock(8, RIGHT, size_z=1.0)
    p.coins(CENTRE, [6, 10])
    p.spikes(14, CENTRE, width=1.2)
    p.fire(17, LEFT)
    p.ice(17, RIGHT)
    p.rock(20, CENTRE)
    p.rock(20, RIGHT)
    p.coins(LEFT, [22])
    p.gate_button("blue", 25, LEFT)
    p.gate_button("red", 25, RIGHT)
    p.gate("fridge", 32, LEFT)
    p.gate("oven", 32, RIGHT)
    p.rock(32, CENTRE, size_x=0.8, size_z=0.8, height=2.4, name="Pillar")
    p.puzzle(46, LEFT, LEFT, 1.6)
    p.ice(52, CENTRE)
    pieces.append(p)

    # Hard (from level 10): wide fire with a narrow ice lane, gates, a bend with one gate.
    p = Piece("Track8", 58)
    p.floor_effect("FirePath", 6, 18, -2.0, 0.6)
    p.floor_effect("IcePath", 6, 18, 0.6, 2.0)
    p.coins(1.3, [8, 10, 12, 14, 16])
    p.rock(22, LEFT, size_z=1.2)
    p.gate_button("blue", 28, LEFT)
    p.gate_button("red", 28, RIGHT)
    p.gate("fridge", 34, LEFT)
    p.gate("oven", 34, RIGHT)
    p.rock(34, CENTRE, size_x=0.8, size_z=0.8, height=2.4, name="Pillar")
    p.puzzle(48, RIGHT, CENTRE, 1.4)
    p.fire(53, CENTRE)
    p.coins(LEFT, [52, 54])
    pieces.append(p)

    p = Piece("Track9", 68, bends=[(0, 0), (10, 0), (20, -3), (36, -3), (46, 0), (68, 0)])
    p.rotate_trigger(7)
    p.coins(CENTRE, [12, 14, 16, 18])
    p.floor_effect("FirePath", 21, 29, -2.0, 0.4)
    p.coins(LEFT, [22, 24, 28, 30])
    p.gate_button("blue", 26, LEFT)
    p.gate("fridge", 33, LEFT)
    p.rock(33, -0.8, size_x=0.8, size_z=2.4, height=1.6, name="IceWall")
    p.rotate_trigger(50)
    p.puzzle(60, LEFT, RIGHT, 1.4)
    p.ice(64, LEFT)
    p.ice(64, RIGHT)
    pieces.append(p)

    # The finish: no gap; the puzzle children are stowed under the deck.
    p = Piece("TrackEnd", 52)
    p.has_end = False
    p.ice(6, LEFT)
    p.ice(6, RIGHT)
    p.coins(CENTRE, [5, 7, 9])
    p.puzzle(14, LEFT, CENTRE, 2.0, button_lead=2.0, stowed=True)
    p.floor_effect("IcePath", 16, 23, 0.4, 2.0)
    p.floor_effect("FirePath", 16, 23, -2.0, -0.4)
    p.coins(CENTRE, [17, 19, 21])
    squares = []
    for i in range(8):
        squares.append(visual("Square", "box", "FinishWhite" if i % 2 == 0 else "FinishBlack",
                              (0, 0.015, -1.75 + 0.5 * i), (0.6, 0.03, 0.5)))
    p.items.append(obj("FinishLine", pos=(26, 0, 0), tag="FinishLine",
                       components=[trigger_box((0.6, 3, 2 * HALF_WIDTH + 0.4), (0, 1.5, 0))],
                       children=squares))
    p.items.append(obj("Win", pos=(31, 0, 0), tag="Win",
                       components=[trigger_box((0.6, 3, 2 * HALF_WIDTH + 0.4), (0, 1.5, 0))],
                       children=[
                           obj("Fireworks", pos=(0, 3.5, 0), active=False,
                               components=[comp("ParticleEffect", kind="fireworks", loop=False, duration=3)]),
                           obj("Arch", children=[
                               visual("PostL", "box", "WinArch", (0, 1.6, 2.3), (0.35, 3.2, 0.35)),
                               visual("PostR", "box", "WinArch", (0, 1.6, -2.3), (0.35, 3.2, 0.35)),
                               visual("Top", "box", "WinArch", (0, 3.3, 0), (0.45, 0.45, 5.0)),
                           ]),
                       ]))
    p.decor.append(visual("Igloo", "sphere", "Igloo", (48, 0, 0), (6, 4.5, 6)))
    pieces.append(p)
    return pieces


# ------------------------------------------------------------------------------------------ character

def runner_figure():
    """The runner's parts under its ragdoll root, which sits at the hips' height (RUNNER_CENTRE) so a
    tumble turns about the middle of the body. The figure faces its local -x (its right is +z); the
    pivots (hips, torso, head, shoulders, hips' joints, the scarf's tail) carry no mesh and no scale, so
    RunnerPose turns them cleanly; each mesh hangs from its pivot. About 1.9 tall, the head (with its
    hat) a third of that: chunky, and readable at phone size from behind."""
    def part(name, shape, material, pos, scale, rot=None):
        return visual(name, shape, material, pos, scale, rot=rot)

    def arm(name, z):
        return obj(name, pos=(0, 0.40, z), children=[
            part("Sleeve", "capsule", "RunnerJacket", (0, -0.18, 0), (0.16, 0.2, 0.16)),
            part("Mitten", "sphere", "RunnerTrim", (0, -0.42, 0), (0.18, 0.18, 0.18)),
        ])

    def leg(name, z):
        return obj(name, pos=(0, -0.02, z), children=[
            part("Trouser", "capsule", "RunnerPants", (0, -0.25, 0), (0.18, 0.26, 0.18)),
            part("Boot", "sphere", "RunnerBoots", (-0.05, -0.56, 0), (0.3, 0.17, 0.21)),
        ])

    head = obj("Head", pos=(0, 0.5, 0), children=[
        part("Face", "sphere", "RunnerSkin", (0, 0.24, 0), (0.5, 0.5, 0.5)),
        part("Hair", "sphere", "RunnerHair", (0.03, 0.25, 0), (0.5, 0.46, 0.52)),
        part("EyeL", "sphere", "RunnerEyes", (-0.235, 0.25, -0.09), (0.06, 0.09, 0.06)),
        part("EyeR", "sphere", "RunnerEyes", (-0.235, 0.25, 0.09), (0.06, 0.09, 0.06)),
        part("Hat", "sphere", "RunnerJacket", (0.01, 0.38, 0), (0.54, 0.42, 0.54)),
        part("HatBand", "cylinder", "RunnerTrim", (0.01, 0.33, 0), (0.58, 0.035, 0.58)),
        part("Pompom", "sphere", "RunnerTrim", (0.03, 0.6, 0), (0.2, 0.2, 0.2)),
    ])
    torso = obj("Torso", pos=(0, 0.06, 0), children=[
        part("Jacket", "capsule", "RunnerJacket", (0, 0.22, 0), (0.5, 0.26, 0.38)),
        part("Hem", "cylinder", "RunnerTrim", (0, 0.02, 0), (0.52, 0.035, 0.4)),
        part("Zip", "box", "RunnerTrim", (-0.19, 0.24, 0), (0.03, 0.36, 0.05)),
        part("Scarf", "cylinder", "RunnerScarf", (0, 0.49, 0), (0.4, 0.06, 0.34)),
        obj("ScarfTail", pos=(0.14, 0.47, -0.08), children=[
            part("Tail", "box", "RunnerScarf", (0, -0.17, 0), (0.05, 0.34, 0.12))]),
        arm("ArmL", -0.28),
        arm("ArmR", 0.28),
        head,
    ])
    hips = obj("Hips", pos=(0, -0.14, 0), children=[
        part("Pelvis", "capsule", "RunnerPants", (0, 0.04, 0), (0.42, 0.13, 0.32)),
        leg("LegL", -0.12),
        leg("LegR", 0.12),
        torso,
    ])
    return hips


RUNNER_CENTRE = 0.8  # the ragdoll root's height above the feet


def character():
    # The model (child 0) keeps the material the frost cover writes and the animator the game sets; it
    # draws nothing itself. Its ragdoll root holds the visible parts while running, and the game-over
    # sequence hands that same root to physics.
    pose = comp(
        "RunnerPose", animator="..", character="../..", frostSource="..", hips="./Hips",
        torso="./Hips/Torso", head="./Hips/Torso/Head", armL="./Hips/Torso/ArmL", armR="./Hips/Torso/ArmR",
        legL="./Hips/LegL", legR="./Hips/LegR", scarf="./Hips/Torso/ScarfTail", floorLayer=[FLOOR_LAYER])
    ragdoll = obj("Ragdoll", pos=(0, RUNNER_CENTRE, 0), layer=RAGDOLL_LAYER, components=[
        comp("Animator", controller="runner_ragdoll"),
        comp("Rigidbody", isKinematic=True, mass=4),
        comp("SphereCollider", radius=0.24, enabled=False),
        comp("ContactShadow", radius=0.42, height=RUNNER_CENTRE, opacity=0.42),
        pose,
    ], children=[runner_figure()])
    girl = obj("Model", rot=(0, 90, 0), components=[
        comp("SkinnedMeshRenderer", mesh="", materials=["Girl"]),
        comp("Animator", controller="runner"),
        comp("Ice_animation_control", speed_show=1.5, speed_hide=1.0),
    ], children=[ragdoll])

    def effect(name, kind, active=False, pos=(0, 0.2, 0), loop=True):
        return obj(name, pos=pos, active=active, components=[comp("ParticleEffect", kind=kind, loop=loop)])

    control = comp(
        "CharacterControl", animator="./Model", moneyVFx="#MoneyVFX", camFinaleWin="/Cameras/CamFinale",
        WinCameraTarget="/Runner/BonusBar/CameraRig/WinCameraTarget", ConfettiPatricle="#Confetti", maxCoins=20,
        coinsTemplate="#FlyingCoin", targetCoinsPos="/Canvas/MoneyHolder/CoinTarget", GirlModel="./Model",
        smokeVFX="./SmokeTrail", iceVFX="./IceTrail", fireVFX="./FireTrail")
    runner_char = obj("Character", tag="Player", components=[
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("CapsuleCollider", isTrigger=True, center=[0, 0.9, 0], radius=0.35, height=1.8),
        comp("SwerveMovement", forwardSpeed=9, floorLayer=[FLOOR_LAYER]),
        control,
    ], children=[
        girl,
        effect("CoinBurst", "coins", pos=(0, 1.2, 0), loop=False),
        effect("SmokeTrail", "smoke"),
        effect("IceTrail", "ice_trail"),
        effect("FireTrail", "fire_trail"),
    ])

    # The bonus bar of the finale stands just ahead of the character. Child 0 holds the honey bar as
    # its child 2; the holder is scaled down so the bar's scale of up to 219 is about 2 units tall.
    bonus = obj("BonusBar", pos=(0, 0, 1.2), components=[comp("Animator", controller="bonus_bar")], children=[
        obj("BarHolder", scale=(0.01, 0.01, 0.01), active=False, children=[
            visual("BackPanel", "box", "BonusFrame", (0, 115, 45), (110, 235, 6)),
            visual("Base", "box", "BonusFrame", (0, 4, 0), (90, 8, 90)),
            obj("HoneyBar", pos=(0, 8, 0), scale=(60, 1, 60), children=[
                visual("Fill", "box", "Honey", (0, 0.5, 0), (1, 1, 1))]),
        ]),
        # The finale lifts the camera target from here: a little above the deck, so the camera looks at the
        # bar rather than at the floor.
        obj("CameraRig", pos=(0, 0.6, 0), children=[obj("WinCameraTarget")]),
        obj("Marks", active=False, children=[
            visual("Mark2", "box", "Mark2", (0.6, 0.75, 0.4), (0.35, 0.06, 0.06)),
            visual("Mark3", "box", "Mark3", (0.6, 1.5, 0.4), (0.35, 0.06, 0.06)),
            visual("Mark5", "box", "Mark5", (0.6, 2.2, 0.4), (0.35, 0.06, 0.06)),
        ]),
    ])

    x0 = TRACK_ORIGIN[0] + PATH_STEP * 1.5
    return obj("Runner", pos=(x0, TRACK_ORIGIN[1], TRACK_ORIGIN[2]), rot=(0, 90, 0), components=[
        comp("PathFollower", path="/LevelPath", endOfPath=2),
        comp("SwerveInputSystem"),
    ], children=[
        runner_char,
        bonus,
        effect("SnowStorm", "snow", active=True, pos=(0, 3, 4)),
    ])


# ------------------------------------------------------------------------------------------ interface

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return comp("RectTransform", anchoredPosition=[0, 0], sizeDelta=[0, 0], anchorMin=[0, 0],
                    anchorMax=[1, 1])
    c = comp("RectTransform", anchoredPosition=vec(*pos), sizeDelta=vec(*size))
    if tuple(anchor) != (0.5, 0.5):
        c["anchorMin"] = vec(*anchor)
        c["anchorMax"] = vec(*anchor)
    if tuple(pivot) != (0.5, 0.5):
        c["pivot"] = vec(*pivot)
    return c


def ui(name, pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False, image=None,
       text=None, extra=None, children=None, active=None, safe=False):
    comps = [rect(pos, size, anchor, pivot, stretch)]
    if safe:
        # Laid out in the canvas's safe rectangle: clear of the ad banner's band.
        comps.append(comp("SafeArea"))
    if image is not None:
        comps.append(comp("Image", **image))
    if text is not None:
        comps.append(comp("Text", **text))
    comps += extra or []
    return obj(name, layer=UI_LAYER, active=active, components=comps, children=children)


def label(name, caption, pos=(0, 0), size=(400, 80), font_size=40, color="#ffffff", anchor=(0.5, 0.5),
          align=None, safe=False):
    t = {"text": caption, "fontSize": font_size, "color": color}
    if align is not None:
        t["alignment"] = align
    return ui(name, pos, size, anchor=anchor, text=t, safe=safe)


def button(name, operation, caption=None, pos=(0, 0), size=(320, 100), sprite="button", color="#ffffff",
           anchor=(0.5, 0.5), pivot=(0.5, 0.5), extra=None, children=None, font_size=40, stretch=False, safe=False):
    kids = list(children or [])
    if caption is not None:
        kids.append(label("Caption", caption, size=size, font_size=font_size))
    return ui(name, pos, size, anchor=anchor, pivot=pivot, stretch=stretch, image={"sprite": sprite, "color": color},
              extra=[comp("Button", onClickTargets=["/Canvas"], onClickCalls=["UIManager." + operation])]
              + (extra or []), children=kids, safe=safe)


def switch(name, operation, pos):
    return button(name, operation, pos=pos, size=(130, 64), sprite="switch_purple", children=[
        ui("Knob", (-33, 0), (56, 56), image={"sprite": "switch_knob", "raycastTarget": False})])


def canvas():
    won = "/Canvas/GameOverWonPanel"
    settings = "/Canvas/SettingsPanel/Window"
    manager = comp(
        "UIManager", levelDuration=60, gameController="/GameController", gamePlayPanel="/Canvas/AllStartsUI",
        tapToStart="/Canvas/TapToStart", rateButton="/Canvas/Rate", progressHolder="/Canvas/ProgressHolder",
        progressImage="/Canvas/ProgressHolder/ProgressImage", streakText="/Canvas/StreakText",
        currentLevelText="/Canvas/LevelText", AllStartsUI="/Canvas/AllStartsUI",
        BrainScaleGO="/Canvas/BrainScaleGO", BrainScale="/Canvas/BrainScaleGO/BrainScale", Turbo="/Canvas/Turbo",
        globalVolume="/GlobalVolume", gameOverLostPanel="/Canvas/GameOverLostPanel", gameOverWonPanel=won,
        settingsPanel="/Canvas/SettingsPanel",
        promoVids=["promo_snow_slide", "promo_ice_bridge", "promo_penguin_dash"],
        promoVidLinks=["https://frostrungames.com/games/snow-slide",
                       "https://frostrungames.com/games/ice-bridge",
                       "https://frostrungames.com/games/penguin-dash"],
        videoPlayer=settings + "/Promo", moneyHolder="/Canvas/MoneyHolder", money="/Canvas/MoneyHolder/MoneyText",
        stageMoney=won + "/StageMoney", multipliedStageMoney=won + "/LuckWheel/MultipliedText",
        EarningsPanel=won, luckWheel=won + "/LuckWheel", luckWheelController=won + "/LuckWheel/WheelController",
        luckWheelArrowAnimator=won + "/LuckWheel/Arrow",
        # Swings through -27 .. 27 degrees: every band (x2, x3, x5) on both sides can be hit.
        minWheelRotation=-27, maxWheelRotation=27, WheelSpeed=60,
        MusicButton=settings + "/MusicSwitch", MusicKnob=settings + "/MusicSwitch/Knob",
        SoundButton=settings + "/SoundSwitch", soundKnob=settings + "/SoundSwitch/Knob",
        VibrationButton=settings + "/VibrationSwitch", VibrationKnob=settings + "/VibrationSwitch/Knob",
        greenImage="switch_green", purpleImage="switch_purple",
        facebookLink="https://www.facebook.com/frostrungames/videos",
        instagramLink="https://www.instagram.com/frostrungames/?hl=en",
        twitterLink="https://twitter.com/frostrungames",
        rateLink="https://play.google.com/store/apps/details?id=com.frostrungames.frostrun")

    deco = {"raycastTarget": False}
    # The canvas keeps its 720 reference pixels across and grows in height with the screen (16:9 to 21:9).
    # The top bar is one row: the gear on the left, the level in the middle, the money on the right, each
    # clear of the others. Whatever must be seen or reached carries a SafeArea, so it stays above the ad
    # banner's band; full-screen backdrops do not, so they still cover the whole screen.
    children = [
        # Full screen, drawn first: taps on the controls drawn above it reach them instead.
        button("TapToStart", "TapToStartClicked", sprite="", color=[1, 1, 1, 0], stretch=True, safe=True,
               children=[
                   # Kept near the bottom on a tall screen, clear of the runner.
                   label("Caption", "TAP TO START", (0, 329), (600, 90), font_size=56, anchor=(0.5, 0)),
                   ui("Hand", (0, 224), (100, 100), anchor=(0.5, 0), image=dict(sprite="hand", **deco)),
               ]),
        label("LevelText", "Level 1", (0, -90), (250, 70), font_size=46, anchor=(0.5, 1), safe=True),
        # Drawn above the panels' dimmers (the renderer's on-top hint), with the coins flying into it.
        ui("MoneyHolder", (-20, -50), (210, 72), anchor=(1, 1), pivot=(1, 1), safe=True,
           image=dict(sprite="money_panel", color=[0, 0, 0, 0.35], **deco),
           extra=[comp("MoneyCounter", caption="/Canvas/MoneyHolder/MoneyText",
                       count="/Canvas/MoneyHolder/MoneyCount", coinTarget="/Canvas/MoneyHolder/CoinTarget")],
           children=[
               ui("CoinIcon", (-70, 0), (56, 56), image=dict(sprite="coin", color="#ffc61a", **deco)),
               ui("CoinTarget", (-70, 0), (10, 10)),
               label("MoneyText", "0", (33, 0), (140, 60), font_size=40, align=3),
               label("MoneyCount", "", (33, 0), (140, 60), font_size=40, align=3),
           ]),
        ui("AllStartsUI", stretch=True, safe=True, children=[
            button("Settings", "ShowSettingsPanelPanel", pos=(24, -50), size=(90, 90), sprite="gear",
                   anchor=(0, 1), pivot=(0, 1)),
            ui("Hint", (0, 134), (640, 60), anchor=(0.5, 0),
               text={"text": "Drag left and right to steer", "fontSize": 34, "color": "#ffffff"},
               extra=[comp("SteeringHint")]),
        ]),
        button("Rate", "openRateURL", "RATE US", pos=(24, 16), size=(200, 80), sprite="button_rate",
               anchor=(0, 0), pivot=(0, 0), font_size=32, safe=True),
        ui("BrainScaleGO", (24, 40), (70, 520), anchor=(0, 0.5), pivot=(0, 0.5), active=False,
           image=dict(sprite="gauge_frame", **deco), children=[
               ui("BrainScale", (0, 0), (50, 490), image=dict(
                   sprite="gauge_fill", color="#7fdcff", fillMethod=1, fillOrigin=0, fillAmount=0.3,
                   **deco)),
               ui("IceIcon", (0, 292), (64, 64), image=dict(sprite="ice_icon", **deco)),
               ui("FireIcon", (0, -292), (64, 64), image=dict(sprite="fire_icon", **deco)),
           ]),
        ui("Turbo", (0, 300), (360, 120), active=False, image=dict(sprite="turbo_badge", **deco), children=[
            label("Caption", "TURBO!", size=(360, 120), font_size=64, color="#e8f8ff")]),
        ui("ProgressHolder", (0, 198), (560, 60), anchor=(0.5, 0), active=False, safe=True,
           image=dict(sprite="progress_back", color=[0, 0, 0, 0.4], **deco), children=[
               ui("ProgressImage", (0, 0), (540, 44), active=False, image=dict(
                   sprite="progress_fill", color="#ffb000", fillMethod=0, fillOrigin=0, fillAmount=0.5,
                   **deco)),
           ]),
        ui("StreakText", (0, 328), (320, 110), anchor=(0.5, 0), active=False, safe=True,
           text={"text": "", "fontSize": 76, "color": "#ffffff"}),
        ui("GameOverLostPanel", stretch=True, active=False, image={"sprite": "", "color": [0.04, 0.07, 0.14, 0.78]},
           extra=[comp("PanelIntro")],
           children=[
               label("Title", "LEVEL FAILED", (0, 330), (640, 110), font_size=72),
               button("Retry", "Retry", "RETRY", pos=(0, -20), size=(380, 110), sprite="button_green"),
               button("SkipLevel", "SkipLevel", "SKIP (AD)", pos=(0, -160), size=(380, 100),
                      sprite="button_ad"),
               button("MainMenu", "GoToMainMenu", "MENU", pos=(-140, -320), size=(240, 90)),
               button("Home", "homeBtn", "HOME", pos=(140, -320), size=(240, 90), sprite="button_home"),
           ]),
        ui("GameOverWonPanel", stretch=True, active=False, image={"sprite": "", "color": [0.04, 0.07, 0.14, 0.7]},
           extra=[comp("PanelIntro")],
           children=[
               ui("Rays", (0, 160), (720, 720), image=dict(sprite="rays", color=[1, 1, 1, 0.25], **deco),
                  extra=[comp("RayRotateAnimation", rotSpeed=0.05)]),
               label("Title", "LEVEL COMPLETE!", (0, 465), (660, 96), font_size=66),
               label("StageMoney", "0", (0, 380), (400, 70), font_size=48, color="#ffd54a"),
               ui("LuckWheel", (0, 140), (540, 300), image={"sprite": "wheel_bands"},
                  extra=[comp("Button", onClickTargets=["/Canvas"], onClickCalls=["UIManager.LuckWheelClikced"])],
                  children=[
                      ui("WheelController", (0, -130), (36, 270), pivot=(0.5, 0),
                         image=dict(sprite="wheel_needle", **deco)),
                      ui("Arrow", (0, -170), (80, 80), image=dict(sprite="wheel_arrow", **deco),
                         extra=[comp("Animator", controller="wheel_arrow")]),
                      label("MultipliedText", "", (0, -10), (200, 80), font_size=60, color="#ffffff"),
                  ]),
               button("NextLevel", "NextLevel", "NEXT LEVEL", pos=(0, -200), size=(400, 110),
                      sprite="button_green"),
               button("RewardCoins", "ShowReward", "+10 (AD)", pos=(-150, -340), size=(280, 100),
                      sprite="button_ad"),
               button("DoubleCoins", "Doublecoins", "+20 (AD)", pos=(150, -340), size=(280, 100),
                      sprite="button_ad"),
               button("Home", "homeBtn", "HOME", pos=(0, -470), size=(240, 90), sprite="button_home"),
           ]),
        ui("SettingsPanel", stretch=True, active=False, image={"sprite": "", "color": [0, 0, 0, 0.6]},
           extra=[comp("PanelIntro")], children=[
            ui("Window", (0, 0), (620, 940), image={"sprite": "panel", "color": "#24324a"}, children=[
                label("Title", "SETTINGS", (0, 390), (400, 90), font_size=56),
                button("SettingsClose", "HideSettingsPanel", pos=(250, 400), size=(80, 80), sprite="close"),
                label("SoundLabel", "Sound", (-110, 260), (260, 64), align=3),
                switch("SoundSwitch", "SoundSettingClicked", (170, 260)),
                label("MusicLabel", "Music", (-110, 170), (260, 64), align=3),
                switch("MusicSwitch", "MusicSettingClicked", (170, 170)),
                label("VibrationLabel", "Vibration", (-110, 80), (260, 64), align=3),
                switch("VibrationSwitch", "VibrationSettingClicked", (170, 80)),
                button("Facebook", "FacebookSettingClicked", pos=(-180, -50), size=(120, 120), sprite="facebook"),
                button("Instagram", "InstagramSettingClicked", pos=(0, -50), size=(120, 120),
                       sprite="instagram"),
                button("Twitter", "TwitterSettingClicked", pos=(180, -50), size=(120, 120), sprite="twitter"),
                button("Promo", "openCurrentPromoURL", pos=(0, -290), size=(420, 236), sprite="video",
                       extra=[comp("VideoPlayer", playOnAwake=True, isLooping=True)]),
            ]),
        ]),
    ]
    return obj("Canvas", layer=UI_LAYER, components=[
        comp("Canvas", referenceResolution=[720, 1280], matchWidthOrHeight=0), manager], children=children)


# ------------------------------------------------------------------------------------------ main scene

def main_scene(pieces):
    sx, sy, sz = TRACK_ORIGIN
    level_generator = comp(
        "LevelGenerator", genericTracks=[],
        **{"Track%d" % i: "#Track%d" % i for i in range(1, 10)}, TrackEnd="#TrackEnd",
        BridgeButtonBlueTemplate="#BridgeButtonBlue", GateButtonBlueTemplate="#GateButtonBlue",
        BridgeButtonRedTemplate="#BridgeButtonRed", GateButtonRedTemplate="#GateButtonRed",
        iceTemplate="#IcePickup", fireTemplate="#FirePickup", redColor="BridgeRed", blueColor="BridgeBlue",
        floeMaterial="Floe", icebergMaterial="Iceberg")
    game_controller = comp(
        "GameController", uIManager="/Canvas", levelGenerator="/LevelGenerator", player="/Runner/Character",
        ragdoll="/Runner/Character/Model/Ragdoll", introSmokeVFX="/Runner/SnowStorm", camIntro="/Cameras/CamIntro",
        camGameplay="/Cameras/CamGameplay")
    sound = comp("SoundManager", Button="ui_button", collectCash="coin_pickup", collectIce="ice_pickup",
                 collectFire="fire_pickup", walkOnIce="ice_walk", walkOnFire="fire_walk", tap="button_tap",
                 bridgeFreeze="bridge_freeze", honeyIncrease="bar_fill", win="finish_win",
                 music="music_loop")
    ads = comp("AdManager", SdkKey="frostrun-sim-7f3c21d9", Android_banner="frostrun-android-banner",
               Android_Inter="frostrun-android-interstitial", Android_rewarded="frostrun-android-rewarded",
               IOS_banner="frostrun-ios-banner", IOS_Inter="frostrun-ios-interstitial",
               IOS_rewarded="frostrun-ios-rewarded")

    # The label stands on its block as a sign (Text outside a canvas: a line is fontSize centimetres);
    # the anchor's 1.5 is 0.6 m up through the block's 0.4 scale, just clear of its top.
    block = obj("Block", scale=(8, 0.4, 3), components=[box_mesh("RoadBlock")], children=[
        obj("LabelAnchor", pos=(0, 1.5, 0), children=[
            obj("Label", components=[comp("Text", text="0", fontSize=70, color="#1a1a1a")])])])

    cameras = obj("Cameras", children=[
        obj("Main Camera", tag="MainCamera", pos=(sx, sy + 5, sz - 8),
            components=[comp("Camera", fieldOfView=60, farClipPlane=600, backgroundColor="#d8f1ff"),
                        comp("CameraFeel")]),
        # Live at the start (priority above the gameplay camera's); StartGame drops it.
        obj("CamIntro", components=[comp("VirtualCamera", priority=20, follow="/Runner", lookAt="/Runner/Character",
                                         followOffset=[1.5, 2.2, 5.5], lookAtOffset=[0, 1, 0], fieldOfView=55)]),
        obj("CamGameplay", components=[comp("VirtualCamera", priority=10, follow="/Runner", lookAt="/Runner",
                                            followOffset=[0, 4.5, -7], lookAtOffset=[5, 0.5, 0])]),
        obj("CamFinale", active=False, components=[comp(
            "VirtualCamera", priority=10, follow="/Runner/BonusBar/CameraRig/WinCameraTarget",
            lookAt="/Runner/BonusBar/CameraRig/WinCameraTarget", followOffset=[2.4, 1.0, -4.6],
            fieldOfView=55)]),
    ])

    objects = [
        obj("GameController", components=[game_controller]),
        obj("LevelGenerator", components=[level_generator]),
        # Starts empty: the generator appends every piece's points; the first one is dropped.
        obj("LevelPath", components=[comp("PathComponent"), comp("LevelPathBuilder", waypoints=[], path=".")]),
        obj("ScoreManager", components=[comp("ScoreManager")]),
        obj("SoundManager", components=[comp("AudioSource", playOnAwake=False), sound]),
        obj("AdManager", components=[ads]),
        obj("AnalyticsManager", components=[comp("AnalyticsManager")]),
        {"include": "character.json"},
        cameras,
        obj("Sun", rot=(50, -30, 0), components=[comp("Light", color="#fff6e6", intensity=1.1)]),
        obj("VignetteProfile", components=[comp("PostProcessProfile", vignette=True, vignetteActive=True,
                                                vignetteIntensity=0)]),
        obj("GlobalVolume", components=[comp("PostProcessVolume", profile="/VignetteProfile", isGlobal=True)]),
        # 21 blocks, 10 apart, along local -x from here: a scale beside the first 200 units of track.
        obj("ColoredRoad", pos=(sx + 200, sy - 0.6, sz + 8.5),
            components=[comp("ColoredRoad", coloredBlock="./Block", blockOffset=10, blocksCount=20)],
            children=[block]),
        visual("Sea", "box", "Sea", (sx + 400, sy - 8.5, sz), (1000, 0.2, 160)),
        {"include": "canvas.json"},
    ]
    templates = [{"include": "pieces/%s.json" % p.name.lower()} for p in pieces]
    templates += [{"include": "templates.json"}]
    return {"materials": MATERIALS, "templates": templates, "objects": objects}


def templates():
    return [
        bridge_button("BridgeButtonBlue", "BlueButton", "ButtonBlue"),
        bridge_button("BridgeButtonRed", "RedButton", "ButtonRed"),
        gate_button("GateButtonBlue", "BlueGB", "GateBlue"),
        gate_button("GateButtonRed", "RedGB", "GateRed"),
        ice_pickup((0, 0, 0)),
        fire_pickup((0, 0, 0)),
        effect_template("MoneyVFX", "coin_sparkle", 0.6),
        effect_template("Confetti", "confetti", 3),
        flying_coin(),
    ]


GENERATED = ["Written by tools/scene/build_scene.py; edit the layouts there and run it again."]


def main():
    pieces = layouts()
    for p in pieces:
        write("pieces/%s.json" % p.name.lower(), p.build(), GENERATED)
    write("templates.json", templates(), GENERATED)
    write("character.json", character(), GENERATED)
    write("canvas.json", canvas(), GENERATED)
    write("main.json", main_scene(pieces), GENERATED)


if __name__ == "__main__":
    main()
