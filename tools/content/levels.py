"""Level templates Maps/Map0 ... : a track with the pin, cutting areas, a finish, dangers, switches.

World units: the camera keeps x in [-6.3, 6.3] and y in about [-13, 13] in view; the play area is
y in [-9.5, 10]. The interface's canvas has about 100 units per world unit, origin at the centre.
"""
from common import comp, mesh, node, ref, write
from prefabs import CONFETTI, box

TRACK = (0.30, 0.33, 0.45, 1)
WALL = (0.93, 0.90, 0.86, 1)
WALL_DARK = (0.62, 0.58, 0.66, 1)
FINISH = (0.36, 0.82, 0.45, 1)
LOSE = (0.95, 0.25, 0.30, 0.45)
CUT = (0.35, 0.85, 1.0, 0.22)
TRAP = (0.78, 0.14, 0.20, 1)
TRAP_EDGE = (0.96, 0.32, 0.30, 1)   # the lit top of a spike bar
STEEL = (0.72, 0.76, 0.86, 1)       # spike teeth
SWITCH_BASE = (0.35, 0.36, 0.48, 1)


class Level:
    def __init__(self, index, track, title=""):
        self.index = index
        self.track = [list(map(float, p)) + [0.0] if len(p) == 2 else list(p) for p in track]
        self.children = []
        # Every level ends: a body cut loose that rests off the finish, or leaves this area, loses.
        self.components = [comp("Map"), comp("PlayArea", areaMin=[-7.5, -12.0], areaMax=[7.5, 16.0])]
        self.count = {}

    def name(self, base):
        n = self.count.get(base, 0)
        self.count[base] = n + 1
        return base if n == 0 else f"{base}{n + 1}"

    def tutorial(self, start, end, move_speed=1.2, button=False):
        self.components.append(comp("MapTutorial", startPos=list(start), endPos=list(end), moveSpeed=move_speed,
                                    isButtonTutorial=button))

    def cut_area(self, x0, x1, y0, y1, tuto=False):
        name = self.name("CutArea")
        self.children.append(box(name, ((x0 + x1) / 2, (y0 + y1) / 2), (x1 - x0, y1 - y0, 0.3), CUT, trigger=True,
                                 extra=[comp("CanCutArea", isTuto=tuto)]))
        return name

    def finish(self, x, y, w, h=0.5):
        name = self.name("Finish")
        top = y + h / 2
        self.children.append(box(name, (x, y), (w, h, 1.4), FINISH, extra=[
            comp("FinishZone", confettiVFX=ref(f"{name}/Confetti"))], children=[
            node("Confetti", [comp("ParticleSystem", burstCount=90, startSpeed=8, startSize=0.2, startLifetime=1.6,
                                   gravityModifier=0.6, spread=35, direction=[0, 1, 0], palette=CONFETTI,
                                   square=True, maxParticles=120)], position=[0, 0.6, 0], scale=1)]))
        # A flag marks the finish from afar.
        self.children.append(node(self.name("Flag"), [mesh("Cube", (1, 1, 1, 1), meshScale=[0.06, 1.2, 0.06],
                                                           meshOffset=[0, 0.6, 0])],
                                  [node("Cloth", [mesh("Cube", (0.99, 0.84, 0.25, 1), meshScale=[0.5, 0.32, 0.04])],
                                        position=[0.28, 1.0, 0])], position=[x + w / 2 - 0.3, top, -0.3]))
        return name

    def lose_zone(self, x, y, w, h):
        name = self.name("LoseZone")
        self.children.append(box(name, (x, y), (w, h, 1.2), LOSE, trigger=True, extra=[comp("LoseZone")]))
        return name

    def wall(self, x, y, w, h, rot=0.0, color=WALL):
        name = self.name("Wall")
        self.children.append(box(name, (x, y), (w, h, 1.2), color, rot=rot))
        return name

    def spikes(self, x, y, w, h=0.4, rot=0.0):
        """A red bar with a row of sharp steel teeth on top; the bar's collider kills."""
        name = self.name("Spikes")
        n = max(1, int(round(w / 0.45)))
        pitch = w / n
        # Each tooth is a square on its corner with its lower half inside the bar, stretched
        # upwards by the teeth's node into a point; the tips stand as high as the bar's old teeth.
        half_width = 0.36 * pitch
        height = 0.72 * pitch * 0.5 ** 0.5
        side = half_width * 2 ** 0.5
        teeth = [mesh("Cube", STEEL, merge=True, castsShadow=False, meshOffset=[-w / 2 + (i + 0.5) * pitch, 0, 0],
                      meshRotation=[0, 0, 45], meshScale=[side, side, 0.7])
                 for i in range(n)]
        self.children.append(node(name, [comp("BoxCollider", size=[w, h, 1.0]),
                                          mesh("Cube", TRAP, meshScale=[w, h, 1.0]), comp("Trap")],
                                  [node("Teeth", teeth, position=[0, h / 2, 0], scale=[1, height / half_width, 1]),
                                   node("Edge", [mesh("Cube", TRAP_EDGE, castsShadow=False)],
                                        position=[0, h / 2 - 0.05, 0.03], scale=[w, 0.1, 1.0])],
                                  position=[x, y, 0], rotation=[0, 0, rot], tag="Trap"))
        return name

    def saw(self, x, y, radius=0.7, path=(), speed=2.0, turn=0.8, stop_item=False):
        name = self.name("Saw")
        comps = [comp("Trap"), comp("SawAnimation", rotateSpeed=turn, pathPos=[list(p) + [0.0] for p in path],
                                    moveSpeed=speed),
                 comp("Rigidbody", isKinematic=True, mass=5),
                 comp("SphereCollider", radius=0.5),
                 mesh("SawDisc", (0.78, 0.80, 0.86, 1), sawTeeth=14)]
        if stop_item:
            comps.append(comp("StopTrapsSwitchItem"))
        self.children.append(node(name, comps, [
            node("Hub", [mesh("Cylinder", (0.4, 0.42, 0.5, 1), meshScale=[0.3, 0.12, 0.3], meshRotation=[90, 0, 0])])],
            position=[x, y, 0], scale=radius * 2, tag="Trap"))
        if path:
            self.children.append(node(self.name("SawRail"), [comp("LineRenderer", points=[[x, y, 0.2]] + [
                [p[0], p[1], 0.2] for p in path], width=0.06, color=[0.55, 0.55, 0.62, 0.8])]))
        return name

    def track_end(self, x, y):
        name = self.name("TrackEnd")
        self.children.append(box(name, (x, y), (0.5, 0.9, 0.5), (0.95, 0.3, 0.3, 0.6), trigger=True,
                                 extra=[comp("TrapTracksEnd")]))
        return name

    def switch(self, x, y, items, rot=0.0, width=1.2):
        name = self.name("Switch")
        self.children.append(node(name, [
            comp("BoxCollider", size=[1, 1, 1], center=[0, 0, 0]),
            mesh("Cube", SWITCH_BASE),
            comp("SwitchElement", interactWithItems=[ref(i) for i in items], switchVisual=ref(f"{name}/Button")),
        ], [node("Button", [mesh("Cube", (0.99, 0.78, 0.2, 1), emissive=0.25)], position=[0, 0.75, 0],
                 scale=[0.7, 0.6, 0.8]),
            node("VFX", [comp("ParticleSystem", burstCount=16, startSpeed=3, startSize=0.12, startLifetime=0.5,
                                gravityModifier=0.4, spread=60, startColor=[1, 0.85, 0.3, 1], maxParticles=40)],
                 position=[0, 0.8, 0])], position=[x, y, 0], rotation=[0, 0, rot], scale=[width, 0.35, 1.0]))
        return name

    def doors(self, x, y, w, h):
        name = self.name("Doors")
        self.children.append(node(name, [comp("DoorSwitchItem", leftDoor=ref(f"{name}/LeftDoor"),
                                              rightDoor=ref(f"{name}/RightDoor"))], [
            box("LeftDoor", (-w / 4, 0), (w / 2, h, 1.1), WALL_DARK),
            box("RightDoor", (w / 4, 0), (w / 2, h, 1.1), WALL_DARK),
        ], position=[x, y, 0]))
        return name

    def track_lock(self, wall_xywh, from_index, new_points):
        name = self.name("Lock")
        x, y, w, h = wall_xywh
        self.children.append(box(name, (x, y), (w, h, 1.2), (0.55, 0.42, 0.78, 1), extra=[
            comp("TrackLockSwitchItem", wall=ref(name), fromIndex=from_index,
                 newPoints=[list(p) + [0.0] for p in new_points])]))
        return name

    def frame(self):
        """Side walls at the screen's edges keep a flung body in play."""
        self.wall(-6.7, 1.0, 0.6, 24.0, color=WALL_DARK)
        self.wall(6.7, 1.0, 0.6, 24.0, color=WALL_DARK)

    def build(self):
        self.frame()
        pin = node("Pin", prefab="Prefabs/Pin", position=self.track[0],
                   components=[comp("PathDrag", path=ref("Track"))])
        track = node("Track", [comp("Path", points=self.track),
                               comp("LineRenderer", path=ref("Track"), width=0.16, color=list(TRACK))])
        return node(f"Map{self.index}", self.components, [track] + self.children + [pin])

    mirror = False


def finger(x, y):
    """The tutorial finger's anchored position over a world point."""
    return [round(100 * x), round(100 * y + 244)]


def level0():
    """Tutorial: drag the pin to the cutting area over the finish."""
    L = Level(0, [(-4, 7), (3.5, 7)])
    L.tutorial(finger(-4, 7), finger(2.6, 7), 1.4)
    L.cut_area(1.6, 4.2, 6.2, 7.8, tuto=True)
    L.finish(2.6, -8.5, 3.4)
    L.wall(-3.5, -8.6, 4.5, 0.5)
    return L


def level1():
    """Tutorial: the cut button, with the finger tapping it."""
    L = Level(1, [(-3, 7), (1.5, 7)])
    L.tutorial(finger(-3, 7), finger(0.5, 7), 1.0, button=True)
    L.cut_area(-0.8, 2.2, 6.2, 7.8, tuto=True)
    L.finish(0.4, -8.5, 3.6)
    L.wall(-4.2, -8.6, 4.0, 0.5)
    L.wall(4.5, -8.6, 3.0, 0.5)
    return L


def lose_under_left(index, lose_w, finish_x, finish_w, track=((-4.5, 7), (4.5, 7))):
    """A wide cutting area: its left part lies over a lose zone, the rest over the finish."""
    L = Level(index, track)
    L.cut_area(-4.8, 4.8, 6.2, 7.8)
    L.lose_zone(-6.4 + lose_w / 2, -8.4, lose_w, 1.4)
    L.finish(finish_x, -8.5, finish_w)
    L.wall(-6.4 + lose_w / 2, -9.3, lose_w, 0.4, color=WALL_DARK)
    return L


def level2():
    return lose_under_left(2, 6.5, 3.2, 4.0)


def level3():
    L = Level(3, [(-4.5, 7), (4.5, 7)])
    L.cut_area(-4.8, 4.8, 6.2, 7.8)
    L.spikes(-5.0, -8.6, 2.8)
    L.finish(-1.9, -8.5, 3.4)
    L.lose_zone(2.9, -8.4, 6.8, 1.4)
    L.wall(2.9, -9.3, 6.8, 0.4, color=WALL_DARK)
    return L


def level4():
    """Spikes: the body must miss the trap on the floor."""
    L = Level(4, [(-4.5, 7), (4.5, 7)])
    L.cut_area(-4.8, 4.8, 6.2, 7.8)
    L.spikes(-2.0, -8.6, 8.0)
    L.finish(3.8, -8.5, 3.0)
    return L


def level5():
    """Two cutting areas: the first hangs over spikes."""
    L = Level(5, [(-4.5, 7), (4.5, 7)])
    L.cut_area(-4.8, -1.0, 6.2, 7.8)
    L.cut_area(2.0, 4.8, 6.2, 7.8)
    L.spikes(-3.0, -8.6, 6.6)
    L.wall(-0.2, -4.0, 0.4, 5.0)
    L.finish(3.3, -8.5, 3.6)
    return L


def level6():
    """A saw in the middle of the drop."""
    L = Level(6, [(-4.5, 7), (4.5, 7)])
    L.cut_area(-4.8, 4.8, 6.2, 7.8)
    L.saw(-0.5, -2.0, 0.9)
    L.spikes(-4.9, -8.6, 3.0)
    L.finish(-0.4, -8.5, 6.0)
    L.lose_zone(4.9, -8.4, 3.0, 1.4)
    return L


def level7():
    """A saw sweeping across the drop: time the cut."""
    L = Level(7, [(-4, 7), (4, 7)])
    L.cut_area(-1.5, 1.5, 6.2, 7.8)
    L.saw(-3.5, -3.0, 0.8, path=[(3.5, -3.0)], speed=2.5)
    L.finish(1.0, -8.5, 3.4)
    L.spikes(-3.45, -8.6, 5.9)
    L.spikes(4.45, -8.6, 3.9)
    return L


def level8():
    """A saw crossing the rope's line: drag quickly past it, or lose the rope over the spikes."""
    L = Level(8, [(-4.5, 7.5), (4.5, 7.5)])
    L.cut_area(1.2, 4.8, 6.7, 8.3)
    L.saw(-1.0, 5.6, 0.5, path=[(-1.0, 2.6)], speed=2.0)
    L.spikes(-1.95, -8.6, 8.9)
    L.finish(4.45, -8.5, 3.9)  # to the side wall
    return L


def level9():
    """The track runs out over spikes: stop before its end."""
    L = Level(9, [(-4.5, 7), (5.0, 7)])
    L.cut_area(-1.5, 1.8, 6.2, 7.8)
    L.track_end(4.7, 7)
    L.finish(1.0, -8.5, 3.0)
    L.spikes(4.6, -8.6, 3.6)
    L.spikes(-3.45, -8.6, 5.9)
    return L


def level10():
    """A door switch at the track's right end opens the floor above the finish."""
    L = Level(10, [(-4.2, 7), (4.6, 7)])
    doors = L.doors(0.6, -3.0, 5.6, 0.5)
    L.switch(5.05, 4.0, [doors], rot=90, width=1.8)
    L.cut_area(-1.6, 2.8, 6.2, 7.8)
    L.finish(0.2, -8.5, 5.2)  # from one lose zone to the other
    L.lose_zone(-4.4, -8.4, 4.0, 1.4)
    L.lose_zone(4.6, -8.4, 3.6, 1.4)
    return L


def level11():
    """A stop-traps switch at the track's end stops the saw that guards the finish."""
    L = Level(11, [(-4.2, 7), (4.6, 7)])
    saw = L.saw(-2.2, -5.5, 1.3, stop_item=True)
    L.switch(5.05, 4.0, [saw], rot=90, width=1.8)
    L.cut_area(-4.5, 0.0, 6.2, 7.8)
    L.finish(-2.2, -8.5, 3.6)
    L.spikes(2.8, -8.6, 6.0)
    return L


def level12():
    """A track-lock switch: touching it opens the wall and extends the track over the finish."""
    L = Level(12, [(-4.6, 7), (0.5, 7)])
    # The lock stands on the track and hardly below it, so that the open lock (a thin blade) does
    # not catch the body swinging under it.
    lock = L.track_lock((1.0, 7.3, 0.4, 1.0), -2, [(4.6, 7)])
    L.switch(0.95, 4.0, [lock], rot=90, width=1.8)
    L.cut_area(2.6, 4.9, 6.2, 7.8)
    # The finish runs to the side wall: a body swung off the switch lands on it rather than past it.
    L.finish(4.3, -8.5, 4.2)
    L.lose_zone(-2.05, -8.4, 8.5, 1.4)
    return L


def level16():
    """Two saws with a gap between them over the finish."""
    L = Level(16, [(-4.5, 7), (4.5, 7)])
    L.cut_area(-4.8, 4.8, 6.2, 7.8)
    L.saw(-2.8, -2.5, 1.0)
    L.saw(2.4, -2.5, 1.0)
    L.finish(-0.2, -8.5, 3.0)
    L.spikes(-4.3, -8.6, 4.2)
    L.spikes(3.9, -8.6, 5.0)
    return L


def level22():
    """A saw cuts the rope near the start, and the track runs out over spikes."""
    L = Level(22, [(-4.5, 7.5), (5.0, 7.5)])
    # At the bottom of its path the saw passes under the hanging body, which may then be dragged over it.
    L.saw(-2.0, 5.0, 0.5, path=[(-2.0, 1.6)], speed=2.2)
    L.cut_area(0.5, 3.6, 6.7, 8.3)
    L.track_end(4.7, 7.5)
    L.finish(3.1, -8.5, 3.2)
    L.spikes(-2.45, -8.6, 7.9)
    L.spikes(5.55, -8.6, 1.7)
    return L


def level23():
    """A moving saw and lose zones on both sides."""
    L = Level(23, [(-4.5, 7), (4.5, 7)])
    L.cut_area(-2.5, 2.5, 6.2, 7.8)
    L.saw(-4.6, -4.0, 0.8, path=[(4.6, -4.0)], speed=3.0)
    L.finish(-0.6, -8.5, 2.4)
    L.lose_zone(-4.4, -8.4, 4.0, 1.4)
    L.lose_zone(3.4, -8.4, 5.6, 1.4)
    return L


def level24():
    """A door switch, and spikes where the doors do not open."""
    L = Level(24, [(-4.4, 7), (4.6, 7)])
    doors = L.doors(-1.6, -2.5, 5.2, 0.5)
    L.switch(5.05, 4.0, [doors], rot=90, width=1.8)
    L.cut_area(-4.6, 1.0, 6.2, 7.8)
    L.finish(-1.6, -8.5, 3.4)
    L.spikes(-5.3, -8.6, 2.2)
    L.spikes(3.3, -8.6, 6.2)
    return L


def level25():
    """A stop-traps switch stops a saw that sweeps over the finish."""
    L = Level(25, [(-4.4, 7), (4.6, 7)])
    saw = L.saw(-4.0, -6.0, 1.0, path=[(0.5, -6.0)], speed=3.0, stop_item=True)
    L.switch(5.05, 4.0, [saw], rot=90, width=1.8)
    L.cut_area(-4.6, 0.0, 6.2, 7.8)
    L.finish(-2.0, -8.5, 4.0)
    L.lose_zone(3.2, -8.4, 5.8, 1.4)
    return L


def level27():
    """A track-lock switch, then a saw guarding the way down."""
    L = Level(27, [(-4.6, 7), (0.0, 7)])
    lock = L.track_lock((0.6, 7.3, 0.4, 1.0), -2, [(2.6, 7), (4.6, 6)])
    L.switch(0.45, 4.0, [lock], rot=90, width=1.8)
    L.cut_area(2.4, 4.9, 5.2, 7.8)
    L.saw(0.6, -3.0, 1.0)
    # As on level 13, the finish runs to the side wall.
    L.finish(4.3, -8.5, 4.2)
    L.lose_zone(-2.05, -8.4, 8.5, 1.4)
    return L


def mirrored(index, make):
    """The same level seen in a mirror (x to -x), as template `index`."""
    def build():
        L = make()
        L.index = index
        L.mirror = True
        return L
    return build


LEVELS = [level0, level1, level2, level3, level4, level5, level6, level7, level8, level9, level10, level11,
          level12, mirrored(13, level2), mirrored(14, level4), mirrored(15, level6), level16,
          mirrored(17, level7), mirrored(18, level9), mirrored(19, level10), mirrored(20, level11),
          mirrored(21, level12), level22, level23, level24, level25, mirrored(26, level8), level27,
          mirrored(28, level23), mirrored(29, level25)]

MIRRORED_FIELDS = {("Path", "points"), ("SawAnimation", "pathPos"), ("TrackLockSwitchItem", "newPoints"),
                   ("LineRenderer", "points"), ("MapTutorial", "startPos"), ("MapTutorial", "endPos")}


def mirror_node(n):
    if "position" in n:
        n["position"][0] = -n["position"][0]
    if "rotation" in n:
        n["rotation"][2] = -n["rotation"][2]
    for c in n.get("components", []):
        for field in list(c):
            if (c["type"], field) in MIRRORED_FIELDS and c[field]:
                v = c[field]
                c[field] = [[-p[0]] + p[1:] for p in v] if v and isinstance(v[0], list) else [-v[0]] + v[1:]
    for ch in n.get("children", []):
        mirror_node(ch)
    return n


def write_all():
    for make in LEVELS:
        L = make()
        data = L.build()
        if getattr(L, "mirror", False):
            mirror_node(data)
            data["name"] = f"Map{L.index}"
        write(f"Maps/Map{L.index}.json", data)
