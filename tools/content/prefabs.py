"""The reusable pieces: the character, the pin with its rope, and the level objects."""
from common import PLANAR, comp, mesh, node, ref, write

SKIN = (0.98, 0.56, 0.18, 1)      # the character's suit (tints the death burst)
SKIN_LIGHT = (1.0, 0.83, 0.66, 1)  # face and hands
HAIR = (0.36, 0.20, 0.13, 1)
SHOES = (0.20, 0.24, 0.42, 1)
EYE_WHITE = (1.0, 1.0, 1.0, 1)
EYE_DARK = (0.10, 0.09, 0.14, 1)
CHEEK = (1.0, 0.55, 0.52, 1)
INK = [0.13, 0.09, 0.16, 1]        # the character's outline
OUTLINE = 0.035                    # world units
CONFETTI = [[0.98, 0.36, 0.42, 1], [0.30, 0.72, 0.98, 1], [0.99, 0.84, 0.25, 1], [0.45, 0.86, 0.48, 1],
            [0.75, 0.45, 0.95, 1]]


def look(primitive, color, scale=None, offset=(0, 0, 0), rotation=None, outline=True, radius=None, height=None,
         segments=None):
    """One drawn part of the character: bigger and rounder than the bone's collider, which it hides.
    A bone's parts are merged into one mesh (one draw). Parts without an outline lie inside the
    silhouette (face, belly): they cast no shadow."""
    extra = {"meshOffset": list(offset), "segments": segments or (12 if outline else 8), "merge": True}
    if not outline:
        extra["castsShadow"] = False
    if scale is not None:
        extra["meshScale"] = list(scale)
    if rotation is not None:
        extra["meshRotation"] = list(rotation)
    if radius is not None:
        extra["capsuleRadius"] = radius
        extra["capsuleHeight"] = height
    if outline:
        extra["outline"] = OUTLINE
        extra["outlineColor"] = INK
    return mesh(primitive, color, **extra)


def limb(radius, length, color=SKIN, start=0.0):
    """A rounded limb hanging down from its joint."""
    return look("Capsule", color, offset=(0, start - length / 2, 0), radius=radius, height=length)


# What each bone draws. The colliders, masses and joints below are the body's physics and stay as
# they are; the looks are free to be rounder and bolder (a big head, thick limbs, shoes).
LOOKS = {
    "Hips": [look("Sphere", SKIN, scale=(0.52, 0.42, 0.38), offset=(0, -0.02, 0))],
    "Spine": [look("Sphere", SKIN, scale=(0.62, 0.70, 0.44), offset=(0, 0.0, 0)),
              look("Sphere", SKIN_LIGHT, scale=(0.34, 0.40, 0.10), offset=(0, -0.04, 0.19), outline=False)],
    "Head": [look("Sphere", SKIN_LIGHT, scale=(0.74, 0.72, 0.68), offset=(0, 0.12, 0)),
             look("Sphere", HAIR, scale=(0.78, 0.40, 0.72), offset=(0, 0.37, -0.03)),
             look("Capsule", HAIR, offset=(0.07, 0.60, -0.02), rotation=(0, 0, -30), radius=0.085, height=0.36),
             look("Sphere", EYE_WHITE, scale=(0.18, 0.22, 0.08), offset=(-0.13, 0.14, 0.31), outline=False),
             look("Sphere", EYE_WHITE, scale=(0.18, 0.22, 0.08), offset=(0.13, 0.14, 0.31), outline=False),
             look("Sphere", EYE_DARK, scale=(0.09, 0.12, 0.05), offset=(-0.12, 0.13, 0.345), outline=False),
             look("Sphere", EYE_DARK, scale=(0.09, 0.12, 0.05), offset=(0.12, 0.13, 0.345), outline=False),
             look("Sphere", CHEEK, scale=(0.11, 0.06, 0.04), offset=(-0.22, 0.01, 0.29), outline=False),
             look("Sphere", CHEEK, scale=(0.11, 0.06, 0.04), offset=(0.22, 0.01, 0.29), outline=False)],
    "UpperArm": [limb(0.115, 0.44, start=0.04)],
    "LowerArm": [limb(0.105, 0.34), look("Sphere", SKIN_LIGHT, scale=(0.24, 0.24, 0.24), offset=(0, -0.36, 0))],
    "UpperLeg": [limb(0.13, 0.49, start=0.02)],
    "LowerLeg": [limb(0.12, 0.40), look("Sphere", SHOES, scale=(0.30, 0.20, 0.36), offset=(0, -0.37, 0.04))],
}


def looks_of(name):
    base = name[:-1] if name[-1] in "LR" and name[:-1] in LOOKS else name
    return [dict(c) for c in LOOKS.get(base, [])]


def bone(name, position, mass, shape, children=(), joint=None, visible_with="_Skin/Hips", load=0.0):
    kind, dims = shape
    comps = [comp("Rigidbody", mass=mass, drag=1.0, angularDrag=2.0, constraints=PLANAR, ropeLoadMass=load)]
    if kind == "box":
        comps.append(comp("BoxCollider", size=list(dims)))
    elif kind == "sphere":
        comps.append(comp("SphereCollider", radius=dims))
    else:  # capsule hanging down from the joint
        r, h = dims
        comps.append(comp("CapsuleCollider", radius=r, height=h, direction=1, center=[0, -h / 2, 0]))
    for part in looks_of(name):
        if visible_with:
            part["visibleWith"] = ref(visible_with)
        comps.append(part)
    if joint:
        comps.append(joint)
    comps.append(comp("BodyImpact"))
    return node(name, comps, list(children), position=position, tag="Player")


def hinge(parent, lo, hi):
    return comp("HingeJoint", connectedBody=ref(parent), axis=[0, 0, 1], useLimits=True, limitMin=lo, limitMax=hi)


def cone(parent, twist_lo, twist_hi, swing):
    return comp("CharacterJoint", connectedBody=ref(parent), axis=[0, 0, 1], swingAxis=[0, 1, 0],
                lowTwistLimit=twist_lo, highTwistLimit=twist_hi, swing1Limit=swing, swing2Limit=swing)


def character():
    """11 bones under _Skin; the root's own body and collider are for the animated state."""
    H = "_Skin/Hips"
    S = H + "/Spine"
    arm = lambda side, x: bone("UpperArm" + side, [x, 0.16, 0], 0.5, ("capsule", (0.075, 0.36)), [
        bone("LowerArm" + side, [0, -0.36, 0], 0.4, ("capsule", (0.065, 0.34)),
             joint=hinge(f"{S}/UpperArm{side}", -5, 130))], joint=cone(S, -60, 60, 80))
    leg = lambda side, x: bone("UpperLeg" + side, [x, -0.12, 0], 1.0, ("capsule", (0.09, 0.45)), [
        bone("LowerLeg" + side, [0, -0.45, 0], 0.8, ("capsule", (0.08, 0.45)),
             joint=hinge(f"{H}/UpperLeg{side}", -120, 5))], joint=cone(H, -40, 60, 45))
    hips = node("Hips", [comp("Rigidbody", mass=2.5, drag=1.0, angularDrag=2.0, constraints=PLANAR),
                         comp("BoxCollider", size=[0.36, 0.26, 0.24])] + looks_of("Hips") + [comp("BodyImpact")],
                [bone("Spine", [0, 0.36, 0], 2.5, ("box", (0.42, 0.46, 0.26)), [
                    bone("Head", [0, 0.42, 0], 1.0, ("sphere", 0.19), joint=cone(S, -30, 30, 30)),
                    arm("L", -0.29), arm("R", 0.29),
                    node("DeathVFX", [comp("ParticleSystem", burstCount=60, startSpeed=6, startSize=0.22,
                                           startLifetime=0.9, gravityModifier=0.8, spread=180,
                                           startColor=list(SKIN), maxParticles=80)]),
                ], joint=cone(H, -25, 25, 25), load=11.1), leg("L", -0.11), leg("R", 0.11)],
                position=[0, -0.36, 0], tag="Player")
    root = node("Character", [
        comp("Player", hips=ref("_Skin/Hips"), deathVFX=ref("_Skin/Hips/Spine/DeathVFX")),
        comp("EntityRagdoll", spineRigidbody=ref("_Skin/Hips/Spine"), enableRagdollOnStart=True),
        comp("Rigidbody", mass=11, isKinematic=True, constraints=PLANAR),
        comp("CapsuleCollider", radius=0.3, height=1.8, direction=1, center=[0, -0.3, 0]),
        comp("Animator", controller="Idle"),
        comp("BodyEffects", snapVFX=ref("SnapVFX"), snapFlash=ref("SnapVFX/Flash"), dustVFX=ref("DustVFX"),
             contactShadow=ref("ContactShadow"),
             shadowFrom=ref("_Skin/Hips/Spine")),
    ], [node("_Skin", children=[hips], tag="Player"),
        # Fibres and a spark where the rope tears; dust where the body lands. Both emit in the world.
        node("SnapVFX", [comp("ParticleSystem", burstCount=34, duration=0.1, startSpeed=4.0, startSize=0.13, startLifetime=0.4,
                              endSizeFactor=0.3, gravityModifier=0.3, spread=180, square=True, maxParticles=48,
                              palette=[[0.72, 0.50, 0.30, 1], [0.90, 0.75, 0.52, 1], [1, 1, 0.92, 1]])], [
            node("Flash", [comp("ParticleSystem", burstCount=1, duration=0.1, startSpeed=0, startSize=0.7, startLifetime=0.14,
                                endSizeFactor=1.8, gravityModifier=0, spread=0, maxParticles=2,
                                startColor=[1, 1, 0.95, 0.85])])]),
        node("DustVFX", [comp("ParticleSystem", burstCount=20, duration=0.1, startSpeed=2.4, startSize=0.34, startLifetime=0.6,
                              endSizeFactor=2.0, gravityModifier=-0.05, spread=80, maxParticles=60,
                              startColor=[0.97, 0.95, 0.90, 0.85])]),
        node("ContactShadow", [comp("DecalRenderer")])], tag="Player")
    return root


def pin():
    """The pin on its track, with the rope hanging from it. The map sets PathDrag.path."""
    return node("Pin", [
        comp("MovablePin", cutVFX=ref("CutVFX"), spikesVFX=ref("Spikes")),
        comp("FingerSelectable", selectRadius=150),
        comp("PathDrag", maxSpeed=10.0),
        comp("Rigidbody", mass=1, isKinematic=True, constraints=PLANAR),
        comp("SphereCollider", radius=0.32),
        mesh("Sphere", (0.22, 0.25, 0.33, 1), meshScale=[0.62, 0.62, 0.62]),
    ], [
        node("Ring", [mesh("Cylinder", (0.96, 0.96, 0.98, 1), meshScale=[0.36, 0.08, 0.36], meshRotation=[90, 0, 0])],
             position=[0, 0, 0.3]),
        node("CutVFX", [comp("ParticleSystem", burstCount=24, startSpeed=4, startSize=0.12, startLifetime=0.5,
                             gravityModifier=0.5, spread=180, startColor=[1, 0.95, 0.6, 1], maxParticles=40)]),
        node("Spikes", [comp("ParticleSystem", burstCount=0, rateOverTime=6, looping=True, playOnAwake=True,
                             duration=1, startSpeed=0.6, startSize=0.07, startLifetime=0.6, gravityModifier=0,
                             spread=180, startColor=[1, 1, 1, 0.8], maxParticles=12)]),
        node("RopeSolver", [comp("RopeSolver")], [
            node("Rope", [
                comp("Rope", particleCount=30, start=[0, 0, 0], end=[0, -2.9, 0], particleMass=0.02, radius=0.05),
                comp("RopeAttachment", target=ref(""), mode="Static", particles=[0]),
                comp("RopeAttachment", mode="Dynamic", particles=[-1]),
                comp("LineRenderer", width=0.13, color=[0.72, 0.50, 0.30, 1],
                     outlineWidth=0.035, outlineColor=[0.30, 0.18, 0.10, 1], rope=ref("RopeSolver/Rope")),
            ]),
        ]),
    ], tag="Pin")


def box(name, pos, size, color, rot=0.0, tag=None, trigger=False, extra=(), children=None, collider=True):
    comps = []
    if collider:
        comps.append(comp("BoxCollider", isTrigger=trigger))
    comps.append(mesh("Cube", color))
    comps.extend(extra)
    return node(name, comps, children, position=[pos[0], pos[1], 0], rotation=[0, 0, rot],
                scale=[size[0], size[1], size[2] if len(size) > 2 else 1.0], tag=tag)


def write_all():
    write("Prefabs/Character.json", character())
    write("Prefabs/Pin.json", pin())
