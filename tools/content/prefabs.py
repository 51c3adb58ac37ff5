"""The reusable pieces: the character, the pin with its rope, and the level objects."""
from common import PLANAR, comp, mesh, node, ref, write

SKIN = (0.98, 0.64, 0.22, 1)      # the character's body colour (tints the death burst)
SKIN_LIGHT = (1.0, 0.80, 0.55, 1)
CONFETTI = [[0.98, 0.36, 0.42, 1], [0.30, 0.72, 0.98, 1], [0.99, 0.84, 0.25, 1], [0.45, 0.86, 0.48, 1],
            [0.75, 0.45, 0.95, 1]]


def bone(name, position, mass, shape, children=(), joint=None, visible_with="_Skin/Hips", color=SKIN, load=0.0):
    kind, dims = shape
    comps = [comp("Rigidbody", mass=mass, drag=1.0, angularDrag=2.0, constraints=PLANAR, ropeLoadMass=load)]
    if kind == "box":
        comps.append(comp("BoxCollider", size=list(dims)))
        comps.append(mesh("Cube", color, meshScale=list(dims)))
    elif kind == "sphere":
        comps.append(comp("SphereCollider", radius=dims))
        comps.append(mesh("Sphere", color, meshScale=[dims * 2] * 3))
    else:  # capsule hanging down from the joint
        r, h = dims
        comps.append(comp("CapsuleCollider", radius=r, height=h, direction=1, center=[0, -h / 2, 0]))
        comps.append(mesh("Capsule", color, meshScale=[r * 2, h, r * 2], meshOffset=[0, -h / 2, 0]))
    if visible_with:
        comps[-1]["visibleWith"] = ref(visible_with)
    if joint:
        comps.append(joint)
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
                         comp("BoxCollider", size=[0.36, 0.26, 0.24]),
                         mesh("Cube", SKIN, meshScale=[0.36, 0.26, 0.24])],
                [bone("Spine", [0, 0.36, 0], 2.5, ("box", (0.42, 0.46, 0.26)), [
                    bone("Head", [0, 0.42, 0], 1.0, ("sphere", 0.19), color=SKIN_LIGHT, joint=cone(S, -30, 30, 30)),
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
    ], [node("_Skin", children=[hips], tag="Player")], tag="Player")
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
                comp("LineRenderer", width=0.09, color=[0.55, 0.36, 0.22, 1]),
                comp("RopeView"),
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
