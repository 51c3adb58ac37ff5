"""The main scene: the service hub, the stores, the camera, the character, the game and its screens."""
from common import comp, node, ref, write
import media_panels

WHITE = [1, 1, 1, 1]
INK = [0.16, 0.18, 0.26, 1]
ACCENT = [0.99, 0.45, 0.36, 1]    # buttons
ACCENT2 = [0.25, 0.68, 0.98, 1]
SHADOW = [0.05, 0.07, 0.16, 0.35]

# The screens keep to two bands, and the camera frames each level between them (LevelFraming):
# texts and the top buttons above TOP_BAND of the screen's height, PLAY, NEXT, RETRY and CUT! below
# BOTTOM_BAND from its bottom edge. Canvas units are those of the 1248 x 2688 reference.
TOP_BAND = 0.18      # 484 units from the top
BOTTOM_BAND = 0.15   # 403 units from the bottom (the ad banner takes the lowest 170)
BUTTON_Y = 285       # centre of the big buttons above the bottom edge (200 high: 185 to 385, above the banner)


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], pivot=[0.5, 0.5])
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def label(name, text, size, color=WHITE, anchor=(0.5, 0.5), pos=(0, 0), box=(1000, 160), bold=True, outline=False,
          i18n=None):
    kind = "AdvancedText" if outline else "Text"
    c = comp(kind, text=text, fontSize=size, color=color, alignment="MiddleCenter", bold=bold)
    if outline:
        c["outlineColor"] = [0.10, 0.12, 0.22, 1]
        c["outlineWidth"] = 3
    # Labels with words show them in the player's language.
    translate = i18n if i18n is not None else [comp("I18nElement")] if media_panels.has_letters(text) else []
    return node(name, [rect(anchor, pos, box), c] + translate)


def button(name, text, anchor, pos, size=(560, 200), color=ACCENT, extra=(), font=76):
    return node(name, [
        rect(anchor, pos, size),
        comp("Image", color=color, cornerRadius=60),
        comp("Button", pressedColor=[0.82, 0.82, 0.86, 1]),
        comp("Shadow", effectColor=SHADOW, effectDistance=[0, -14]),
        comp("ButtonSound"),
        *extra,
    ], [label("Label", text, font, box=size)])


def panel(name, comps, children, active=True):
    return node(name, [rect(stretch=True)] + comps, children, active=active)


def screens():
    home = panel("MenuHome", [comp("MenuHome", bPlay=ref("Canvas/MenuHome/Play"),
                                   bSetting=ref("Canvas/MenuHome/Settings"))], [
        label("Title", "SNIP DROP", 140, anchor=(0.5, 1), pos=(0, -280), box=(1100, 170), outline=True),
        label("Hint", "Drag the pin, cut the rope!", 48, color=INK, anchor=(0.5, 1), pos=(0, -420), box=(1150, 120),
              bold=False),
        button("Play", "PLAY", (0.5, 0), (0, BUTTON_Y), size=(600, 200), font=92),
        button("Settings", "\u2699", (1, 0), (-120, 300), size=(150, 150), color=[0.36, 0.42, 0.58, 1], font=90),
    ])
    game = panel("MenuGame", [comp("MenuGame", bBack=ref("Canvas/MenuGame/Back"),
                                   tutoFingerPin=ref("Canvas/MenuGame/FingerSpace/TutoFinger"),
                                   cutButton=ref("Canvas/MenuGame/CutHolder/CutButton"))], [
        button("Back", "<", (0, 1), (110, -300), size=(150, 150), color=[0.36, 0.42, 0.58, 1], font=80),
        button("Skip", "SKIP", (1, 1), (-150, -300), size=(220, 150), color=[0.55, 0.50, 0.85, 1],
               extra=[comp("BSkip")], font=54),
        # Where PLAY, NEXT and RETRY stand, above the ad banner and in the bottom band; (200, -800)
        # of the finger's space lands on it.
        node("CutHolder", [rect((0.5, 0), (0, BUTTON_Y - 12), (620, 230))], [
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
        button("Next", "NEXT", (0.5, 0), (0, BUTTON_Y), size=(600, 200), color=[0.30, 0.80, 0.45, 1], font=92),
    ])
    lose = panel("MenuLose", [comp("MenuLose", bRetry=ref("Canvas/MenuLose/Retry"))], [
        node("Dim", [rect(stretch=True), comp("Image", color=[0.2, 0.04, 0.06, 0.16], raycastTarget=False)]),
        label("Title", "OOPS!", 140, anchor=(0.5, 1), pos=(0, -300), box=(1000, 170), outline=True),
        button("Retry", "RETRY", (0.5, 0), (0, BUTTON_Y), size=(600, 200), font=92),
    ])
    return node("Canvas", [rect(stretch=True), comp("Canvas", sortOrder=0)], [
        label("LevelLabel", "Level 1", 76, anchor=(0.5, 1), pos=(0, -130), box=(800, 110), outline=True,
              i18n=[comp("I18nNumberedText", key="Level ")]),
        home, game, win, lose,
        # Over everything: the short fade that hides the swap of the map between levels.
        node("Fade", [rect(stretch=True), comp("ScreenFade", fadeImage=ref("Canvas/Fade/Layer"), fadeTime=0.45)], [
            node("Layer", [rect(stretch=True), comp("Image", color=[0.93, 0.96, 1.0, 1.0], raycastTarget=False)])]),
    ])


HUB = "PGManager"
ADS = HUB + "/AdsManager/AdsCanvas"
GDPR = HUB + "/GdprManager/GdprCanvas"
GREEN = [0.30, 0.78, 0.45, 1]
MUTED = [0.86, 0.88, 0.93, 1]


def ads_manager():
    # The controller's own images: the banner's backdrop under the ad network's strip, and the
    # cover of a delayed interstitial with its spinning loader (three dots that orbit).
    dots = [node("Dot%d" % i, [rect((0.5, 0.5), (x, y), (size, size)),
                               comp("Image", color=[1, 1, 1, a], cornerRadius=size / 2, raycastTarget=False)])
            for i, (x, y, size, a) in enumerate([(0, 62, 44, 1.0), (54, -31, 36, 0.7), (-54, -31, 30, 0.45)])]
    return node("AdsManager", [comp("AdsManager", iInterstitial=ref(ADS + "/Interstitial"),
                                    iLoader=ref(ADS + "/Interstitial/Loader"), iBanner=ref(ADS + "/Banner"))], [
        node("AdsCanvas", [rect(stretch=True), comp("Canvas", sortOrder=900)], [
            node("Banner", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0],
                                 anchoredPosition=[0, 0], sizeDelta=[0, 190]),
                            comp("Image", color=[0.10, 0.12, 0.22, 0.92])], active=False),
            node("Interstitial", [rect(stretch=True), comp("Image", color=[0.04, 0.05, 0.12, 0.88])], [
                node("Loader", [rect((0.5, 0.5), (0, 0), (180, 180)), comp("Image", color=[1, 1, 1, 0], raycastTarget=False)],
                     dots),
            ], active=False),
        ]),
    ])


def gdpr_button(name, text, pos, color, height=170, font=64, text_color=WHITE):
    return node(name, [rect((0.5, 0), pos, (820, height)), comp("Image", color=color, cornerRadius=height / 2),
                       comp("Button", pressedColor=[0.82, 0.82, 0.86, 1])],
                [node("Label", [rect(stretch=True), comp("Text", text=text, fontSize=font, color=text_color,
                                                         alignment="MiddleCenter", bold=True, raycastTarget=False)])])


def gdpr_text(name, text, pos, size, font=48, bold=False, anchor=(0.5, 1), color=INK):
    # Placed by its top edge, so a long text grows downwards.
    return node(name, [rect(anchor, pos, size, pivot=(0.5, 1)), comp("Text", text=text, fontSize=font, color=color,
                                                       alignment="UpperCenter" if not bold else "MiddleCenter",
                                                       bold=bold, raycastTarget=False)])


def gdpr_toggle(name, text, y):
    path = GDPR + "/Card/Step3/" + name
    return node(name, [rect((0.5, 1), (0, y), (960, 200)), comp("Image", color=[0.94, 0.95, 0.98, 1], cornerRadius=40,
                                                                raycastTarget=False)], [
        node("Label", [rect((0, 0.5), (330, 0), (580, 180)), comp("Text", text=text, fontSize=46, color=INK,
                                                                  alignment="MiddleLeft", raycastTarget=False)]),
        node("Switch", [rect((1, 0.5), (-120, 0), (130, 130)), comp("Image", color=[0.80, 0.83, 0.90, 1], cornerRadius=30),
                        comp("Toggle", graphic=ref(path + "/Switch/Check"))], [
            node("Check", [rect((0.5, 0.5), (0, 0), (90, 90)), comp("Image", color=GREEN, cornerRadius=20,
                                                                    raycastTarget=False)])]),
    ])


def gdpr_manager():
    card = GDPR + "/Card"
    step1 = node("Step1", [rect(stretch=True)], [
        gdpr_text("Title", "Your privacy", (0, -90), (1000, 140), font=84, bold=True),
        gdpr_text("Body", "[GAME] and its partners use data from your device, such as its advertising identifier, "
                  "to show you ads that suit you and to measure how the game is played.\n\nYou can change your "
                  "choice at any time in the settings.", (0, -290), (960, 900), font=50),
        gdpr_button("Accept", "ACCEPT", (0, 420), GREEN),
        gdpr_button("No", "MANAGE OPTIONS", (0, 200), MUTED, height=150, font=52, text_color=INK),
    ], active=False)
    step2 = node("Step2", [rect(stretch=True)], [
        gdpr_text("Title", "Our partners", (0, -90), (1000, 140), font=84, bold=True),
        gdpr_text("Body", "[GAME] works with these partners to show ads and to measure them. Tap a partner to read "
                  "its privacy policy.", (0, -260), (960, 220), font=46),
        node("Grid", [rect((0.5, 1), (0, -1010), (1000, 1000)),
                      comp("GridLayoutGroup", cellSize=[310, 150], spacing=[20, 24], constraint="FixedColumnCount",
                           constraintCount=3, childAlignment="UpperCenter")]),
        gdpr_button("Accept", "ACCEPT ALL", (0, 420), GREEN),
        gdpr_button("Next", "NEXT", (0, 200), MUTED, height=150, font=52, text_color=INK),
    ], active=False)
    step3 = node("Step3", [rect(stretch=True)], [
        gdpr_text("Title", "Your choices", (0, -90), (1000, 140), font=84, bold=True),
        gdpr_toggle("Analytics", "Analytics: help us make [GAME] better", -420),
        gdpr_toggle("Ads", "Personalised ads", -660),
        gdpr_button("Accept", "CONFIRM", (0, 420), GREEN),
        gdpr_button("Back", "BACK", (0, 200), MUTED, height=150, font=52, text_color=INK),
    ], active=False)
    return node("GdprManager", [comp(
        "GdprManager", canvas=ref(GDPR), pfBPrivacy="Prefabs/PrivacyButton", gridPrivacies=ref(card + "/Step2/Grid"),
        step1=ref(card + "/Step1"), step2=ref(card + "/Step2"), step3=ref(card + "/Step3"),
        bS1Accept=ref(card + "/Step1/Accept"), bS1No=ref(card + "/Step1/No"),
        bS2Accept=ref(card + "/Step2/Accept"), bS2Next=ref(card + "/Step2/Next"),
        bS3Accept=ref(card + "/Step3/Accept"), bS3Back=ref(card + "/Step3/Back"),
        togAnalytics=ref(card + "/Step3/Analytics/Switch"), togAds=ref(card + "/Step3/Ads/Switch"),
        texts=[ref(card + "/Step1/Body"), ref(card + "/Step2/Body"), ref(card + "/Step3/Analytics/Label")])], [
        node("GdprCanvas", [rect(stretch=True), comp("Canvas", sortOrder=1000)], [
            node("Dim", [rect(stretch=True), comp("Image", color=[0.04, 0.05, 0.12, 0.78])]),
            node("Card", [rect((0.5, 0.5), (0, 0), (1100, 2050)), comp("Image", color=WHITE, cornerRadius=60)],
                 [step1, step2, step3]),
        ], active=False),
    ])


def privacy_button():
    # One partner of the consent screen; the grid gives it its size.
    return node("PrivacyButton", [rect((0.5, 0.5), (0, 0), (310, 150)),
                                  comp("Image", color=[0.90, 0.93, 0.99, 1], cornerRadius=36),
                                  comp("Button", pressedColor=[0.80, 0.82, 0.88, 1])], [
        node("Label", [rect(stretch=True), comp("Text", text="Partner", fontSize=42, color=[0.16, 0.34, 0.70, 1],
                                                alignment="MiddleCenter", bold=True, raycastTarget=False)])])


def hub():
    # The hub wakes before its children, and its children in this order: the store and the A/B
    # test first (others read them when they wake), the attribution manager before the ad
    # controller (which starts it).
    return node("PGManager", [comp("PGManager", pgConfig="Config/PGConfigData")], [
        node("PGDataManager", [comp("PGDataManager")]),
        node("ABTestingManager", [comp("ABTestingManager")]),
        node("RequestManager", [comp("RequestManager")]),
        node("MmpManager", [comp("MmpManager", adjustManager=ref("PGManager/MmpManager/AdjustManager"),
                                 tenjinManager=ref("PGManager/MmpManager/TenjinManager"))], [
            # Adapters stay inactive until the attribution manager starts the enabled ones.
            node("AdjustManager", [comp("AdjustManager")], active=False),
            node("TenjinManager", [comp("TenjinManager", apiKey="SNIPDROPTENJINKEY000000000000001")], active=False)]),
        node("AnalyticsManager", [comp("AnalyticsManager")]),
        node("FBManager", [comp("FBManager")]),
        gdpr_manager(),
        ads_manager(),
        *media_panels.managers(),
    ])


def cross_promo():
    # The cross-promotion box: off-screen until game code shows it (nothing in this game does).
    box = "CrossPromo/Box"
    return node("CrossPromo", [rect(stretch=True), comp("Canvas", sortOrder=20)], [
        node("Box", [
            rect((0.5, 0.5), (0, 0), (520, 620)),
            comp("Image", color=[1, 1, 1, 1], cornerRadius=40),
            comp("Button", pressedColor=[0.85, 0.85, 0.9, 1]),
            comp("VideoPlayer", frameRate=12),
            comp("UtilsAds"),
            comp("Ads", utilsAds=ref(box), videoPlayer=ref(box), view=ref(box + "/View"),
                 nameGame=ref(box + "/Name"), button=ref(box)),
        ], [
            node("View", [rect((0.5, 1), (0, -270), (460, 460)), comp("RawImage", raycastTarget=False)]),
            label("Name", "", 56, color=INK, anchor=(0.5, 0), pos=(0, 70), box=(480, 100)),
        ]),
    ])


def main_scene():
    roots = [
        hub(),
        node("DataManager", [comp("DataManager")]),
        node("ResourcesManager", [comp("ResourcesManager", ignoreFirstMapRandom=5, numberMaps=0)]),
        node("Cam", [comp("Cam", pgCamera=ref("Cam/Camera")),
                     comp("LevelFraming", margin=0.35, topInset=TOP_BAND, bottomInset=BOTTOM_BAND),
                     comp("SceneLighting", dropShadowStrength=0.32, dropShadowOffset=[0.22, -0.40, 0],
                          dropShadowSoftness=0.1)], [
            node("Camera", [comp("SceneCamera", fieldOfView=20, fitWidth=12.6, fitHeight=21.5, focusDistance=30),
                            comp("AudioListener")],
                 position=[0, 0, 30])]),
        node("Player", prefab="Prefabs/Character"),
        node("Game", [comp("Game", menuHome=ref("Canvas/MenuHome"), menuGame=ref("Canvas/MenuGame"),
                           menuLose=ref("Canvas/MenuLose"), menuWin=ref("Canvas/MenuWin"),
                           tLevel=ref("Canvas/LevelLabel"))]),
        screens(),
        cross_promo(),
    ]
    return {"name": "Main", "roots": roots}


def write_all():
    write("Scenes/Main.json", main_scene())
    write("Prefabs/PrivacyButton.json", privacy_button())
