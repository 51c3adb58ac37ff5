"""The main scene: the service hub, the stores, the camera, the character, the game and its screens."""
from common import comp, node, ref, write

WHITE = [1, 1, 1, 1]
INK = [0.16, 0.18, 0.26, 1]
ACCENT = [0.99, 0.45, 0.36, 1]    # buttons
ACCENT2 = [0.25, 0.68, 0.98, 1]
SHADOW = [0.05, 0.07, 0.16, 0.35]

# The screens keep to two bands, and the camera frames each level between them (LevelFraming):
# texts and the top buttons above TOP_BAND of the screen's height, PLAY, NEXT, RETRY and CUT! below
# BOTTOM_BAND from its bottom edge. Canvas units are those of the 1248 x 2688 reference.
TOP_BAND = 0.18      # 484 units from the top
BOTTOM_BAND = 0.13   # 350 units from the bottom
BUTTON_Y = 190       # centre of the big buttons above the bottom edge (210 high: 85 to 295)


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], pivot=[0.5, 0.5])
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def label(name, text, size, color=WHITE, anchor=(0.5, 0.5), pos=(0, 0), box=(1000, 160), bold=True, outline=False):
    kind = "AdvancedText" if outline else "Text"
    c = comp(kind, text=text, fontSize=size, color=color, alignment="MiddleCenter", bold=bold)
    if outline:
        c["outlineColor"] = [0.10, 0.12, 0.22, 1]
        c["outlineWidth"] = 3
    return node(name, [rect(anchor, pos, box), c])


def button(name, text, anchor, pos, size=(560, 200), color=ACCENT, extra=(), font=76):
    return node(name, [
        rect(anchor, pos, size),
        comp("Image", color=color, cornerRadius=60),
        comp("Button", pressedColor=[0.82, 0.82, 0.86, 1]),
        comp("Shadow", effectColor=SHADOW, effectDistance=[0, -14]),
        *extra,
    ], [label("Label", text, font, box=size)])


def panel(name, comps, children, active=True):
    return node(name, [rect(stretch=True)] + comps, children, active=active)


def screens():
    home = panel("MenuHome", [comp("MenuHome", bPlay=ref("Canvas/MenuHome/Play"),
                                   bSetting=ref("Canvas/MenuHome/Settings"))], [
        label("Title", "SNIP DROP", 140, anchor=(0.5, 1), pos=(0, -300), box=(1100, 170), outline=True),
        label("Hint", "Drag the pin, cut the rope!", 54, color=INK, anchor=(0.5, 1), pos=(0, -430), box=(1000, 80),
              bold=False),
        button("Play", "PLAY", (0.5, 0), (0, BUTTON_Y), size=(600, 210), font=92),
        button("Settings", "\u2699", (1, 0), (-120, 150), size=(150, 150), color=[0.36, 0.42, 0.58, 1], font=90),
    ])
    game = panel("MenuGame", [comp("MenuGame", bBack=ref("Canvas/MenuGame/Back"),
                                   tutoFingerPin=ref("Canvas/MenuGame/FingerSpace/TutoFinger"),
                                   cutButton=ref("Canvas/MenuGame/CutHolder/CutButton"))], [
        button("Back", "<", (0, 1), (110, -300), size=(150, 150), color=[0.36, 0.42, 0.58, 1], font=80),
        button("Skip", "SKIP", (1, 1), (-150, -300), size=(220, 150), color=[0.55, 0.50, 0.85, 1],
               extra=[comp("BSkip")], font=54),
        # Low enough to leave the level in sight, high enough that (200, -800) of the finger's space
        # still lands on the button.
        node("CutHolder", [rect((0.5, 0), (0, 215), (620, 230))], [
            node("CutButton", [
                rect((0.5, 0.5), (0, 12), (600, 210)),
                comp("Image", color=[0.99, 0.36, 0.36, 1], cornerRadius=70),
                comp("Button", pressedColor=[0.78, 0.72, 0.72, 1]),
                comp("Shadow", effectColor=[0.35, 0.05, 0.08, 0.55], effectDistance=[0, -24]),
                comp("PressableButton"),
            ], [label("Label", "CUT!", 100, box=(600, 210), outline=True)]),
        ]),
        # The finger's space is placed so that (200, -800) lies over the cut button.
        node("FingerSpace", [rect((0.5, 0), (0, 1100), (0, 0))], [
            node("TutoFinger", [
                rect((0.5, 0.5), (200, -800), (120, 120), pivot=(0.3, 0.85)),
                comp("Image", color=[1, 1, 1, 0.92], cornerRadius=60, raycastTarget=False),
                comp("TutoFingerPin"),
            ], [node("Tip", [rect((0.3, 0.85), (0, 0), (46, 46)),
                             comp("Image", color=[0.99, 0.55, 0.45, 1], cornerRadius=23, raycastTarget=False)])]),
        ]),
    ])
    win = panel("MenuWin", [comp("MenuWin", bNext=ref("Canvas/MenuWin/Next"))], [
        node("Dim", [rect(stretch=True), comp("Image", color=[0.05, 0.08, 0.2, 0.16], raycastTarget=False)]),
        label("Title", "LEVEL COMPLETE!", 110, anchor=(0.5, 1), pos=(0, -300), box=(1150, 160), outline=True),
        button("Next", "NEXT", (0.5, 0), (0, BUTTON_Y), size=(600, 210), color=[0.30, 0.80, 0.45, 1], font=92),
    ])
    lose = panel("MenuLose", [comp("MenuLose", bRetry=ref("Canvas/MenuLose/Retry"))], [
        node("Dim", [rect(stretch=True), comp("Image", color=[0.2, 0.04, 0.06, 0.16], raycastTarget=False)]),
        label("Title", "OOPS!", 140, anchor=(0.5, 1), pos=(0, -300), box=(1000, 170), outline=True),
        button("Retry", "RETRY", (0.5, 0), (0, BUTTON_Y), size=(600, 210), font=92),
    ])
    return node("Canvas", [rect(stretch=True), comp("Canvas", sortOrder=0)], [
        label("LevelLabel", "Level 1", 76, anchor=(0.5, 1), pos=(0, -130), box=(800, 110), outline=True),
        home, game, win, lose,
        # Over everything: the short fade that hides the swap of the map between levels.
        node("Fade", [rect(stretch=True), comp("ScreenFade", fadeImage=ref("Canvas/Fade/Layer"), fadeTime=0.45)], [
            node("Layer", [rect(stretch=True), comp("Image", color=[0.93, 0.96, 1.0, 1.0], raycastTarget=False)])]),
    ])


def hub():
    # The hub wakes before its children, and its children in this order: the store and the A/B
    # test first (others read them when they wake), the attribution manager before the ad
    # controller (which starts it).
    return node("PGManager", [comp("PGManager", pgConfig="Config/PGConfigData")], [
        node("PGDataManager", [comp("PGDataManager")]),
        node("ABTestingManager", [comp("ABTestingManager")]),
        node("MmpManager", [comp("MmpManager")]),
        node("AdsManager", [comp("AdsManager")]),
        node("NoInternetManager", [comp("NoInternetManager")]),
        node("SettingManager", [comp("SettingManager")], [
            node("SettingsPanel", [rect(stretch=True)], active=False)]),
    ])


def main_scene():
    roots = [
        hub(),
        node("DataManager", [comp("DataManager")]),
        node("ResourcesManager", [comp("ResourcesManager", ignoreFirstMapRandom=5, numberMaps=0)]),
        node("Cam", [comp("Cam", pgCamera=ref("Cam/Camera")),
                     comp("LevelFraming", margin=0.35, topInset=TOP_BAND, bottomInset=BOTTOM_BAND),
                     comp("SceneLighting", dropShadowStrength=0.32, dropShadowOffset=[0.22, -0.40, 0],
                          dropShadowSoftness=0.0)], [
            node("Camera", [comp("SceneCamera", fieldOfView=20, fitWidth=12.6, fitHeight=21.5, focusDistance=30)],
                 position=[0, 0, 30])]),
        node("Player", prefab="Prefabs/Character"),
        node("Game", [comp("Game", menuHome=ref("Canvas/MenuHome"), menuGame=ref("Canvas/MenuGame"),
                           menuLose=ref("Canvas/MenuLose"), menuWin=ref("Canvas/MenuWin"),
                           tLevel=ref("Canvas/LevelLabel"))]),
        screens(),
    ]
    return {"name": "Main", "roots": roots}


def write_all():
    write("Scenes/Main.json", main_scene())
