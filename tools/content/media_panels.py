"""The service layer's own screens: the settings panel, the no-network overlay and the rate popup,
and the sound, vibration, language, rating and notification managers under the hub."""
from common import comp, node, ref

WHITE = [1, 1, 1, 1]
INK = [0.16, 0.18, 0.26, 1]
CARD = [0.17, 0.20, 0.32, 0.98]
DIM = [0.02, 0.03, 0.08, 0.62]
GREEN = [0.30, 0.80, 0.45, 1]
BLUE = [0.25, 0.68, 0.98, 1]
GREY = [0.42, 0.46, 0.58, 1]
SHADOW = [0.05, 0.07, 0.16, 0.35]


def has_letters(text):
    return any(ch.isalpha() for ch in text)


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], pivot=[0.5, 0.5])
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def text(name, value, size, color=WHITE, anchor=(0.5, 0.5), pos=(0, 0), box=(900, 120), bold=True, outline=False,
         translate=True, align="MiddleCenter"):
    kind = "AdvancedText" if outline else "Text"
    c = comp(kind, text=value, fontSize=size, color=color, alignment=align, bold=bold, raycastTarget=False)
    if outline:
        c["outlineColor"] = [0.10, 0.12, 0.22, 1]
        c["outlineWidth"] = 3
    comps = [rect(anchor, pos, box), c]
    if translate and has_letters(value):
        comps.append(comp("I18nElement"))
    return node(name, comps)


def button(name, label, anchor, pos, size, color, label_color=WHITE, font=64, children=(), label_box=None):
    return node(name, [
        rect(anchor, pos, size),
        comp("Image", color=color, cornerRadius=min(size) * 0.3),
        comp("Button", pressedColor=[0.82, 0.82, 0.86, 1]),
        comp("Shadow", effectColor=SHADOW, effectDistance=[0, -10]),
        comp("ButtonSound"),
    ], ([text("Label", label, font, color=label_color, box=label_box or size)] if label else []) + list(children))


def overlay(name, sort_order, children, active=True):
    """A full-screen canvas above the game's, dimming and blocking what is under it."""
    return node(name, [rect(stretch=True), comp("Canvas", sortOrder=sort_order)], [
        node("Dim", [rect(stretch=True), comp("Image", color=DIM)]),
    ] + children, active=active)


def settings_panel():
    base = "PGManager/SettingManager"
    content = base + "/Content"
    bts = content + "/Buttons"
    toggle = dict(size=(760, 160), color=WHITE, label_color=INK, font=60)
    panel = node("SettingManager", [
        rect(stretch=True),
        comp("Canvas", sortOrder=20),
        comp("SettingManager",
             bClose=ref(content + "/Close"), bDataPrivacy=ref(content + "/Privacy"),
             bSoundEffect=ref(bts + "/SoundEffect"), bSoundMusic=ref(bts + "/SoundMusic"),
             bVibration=ref(bts + "/Vibration"), panelBts=ref(bts), content=ref(content),
             bLang=ref(bts + "/Lang"), tVersion=ref(content + "/Version/Label"), bVersion=ref(content + "/Version"),
             tStatus=ref(content + "/Status")),
    ], [
        node("Dim", [rect(stretch=True), comp("Image", color=DIM)]),
        node("Content", [rect((0.5, 0.5), (0, 0), (1000, 1440)), comp("Image", color=CARD, cornerRadius=70)], [
            text("Title", "SETTINGS", 92, anchor=(0.5, 1), pos=(0, -120), box=(760, 130), outline=True),
            button("Close", "\u00d7", (1, 1), (-95, -95), (120, 120), GREY, font=84),
            node("Buttons", [rect((0.5, 0.5), (0, 60), (760, 900))], [
                button("SoundEffect", "SOUND", (0.5, 1), (0, -80), **toggle),
                button("SoundMusic", "MUSIC", (0.5, 1), (0, -280), **toggle),
                button("Vibration", "VIBRATION", (0.5, 1), (0, -480), **toggle),
                button("Lang", None, (0, 1), (110, -690), (210, 140), WHITE, children=[
                    text("Name", "@language", 58, anchor=(1, 0.5), pos=(300, 0), box=(500, 130), align="MiddleLeft"),
                ]),
            ]),
            button("Privacy", "PRIVACY", (0.5, 0), (0, 300), (760, 150), BLUE, font=56),
            text("Status", "", 40, color=[1, 0.85, 0.55, 1], anchor=(0.5, 0), pos=(0, 190), box=(900, 100), bold=False),
            node("Version", [rect((0.5, 0), (0, 90), (900, 90)), comp("Image", color=[1, 1, 1, 0.001]),
                             comp("Button")], [
                text("Label", "v", 38, color=[0.75, 0.78, 0.86, 1], box=(900, 90), bold=False, translate=False),
            ]),
        ]),
    ], active=False)
    return panel


def no_internet():
    return node("NoInternetManager", [comp("NoInternetManager", canvas=ref("PGManager/NoInternetManager/Overlay"))], [
        overlay("Overlay", 30, [
            node("Card", [rect((0.5, 0.5), (0, 0), (1000, 640)), comp("Image", color=CARD, cornerRadius=70)], [
                node("Icon", [rect((0.5, 1), (0, -150), (170, 170)),
                              comp("Image", color=[0.95, 0.42, 0.40, 1], cornerRadius=85, raycastTarget=False)], [
                    text("Mark", "!", 120, box=(170, 170), translate=False)]),
                text("Title", "No internet connection", 66, anchor=(0.5, 1), pos=(0, -340), box=(900, 170)),
                text("Body", "Check your connection and try again.", 48, color=[0.85, 0.88, 0.95, 1],
                     anchor=(0.5, 1), pos=(0, -520), box=(860, 150), bold=False),
            ]),
        ]),
    ])


def rate_box():
    dialog = "PGManager/RateManager/RateBox/Dialog"
    card = dialog + "/Card"
    return node("RateManager", [comp("RateManager")], [
        node("RateBox", [comp("RateBox", dialog=ref(dialog), bRate=ref(card + "/Rate"), bLater=ref(card + "/Later"),
                              bNever=ref(card + "/Never"), minSessions=3, minEvents=3, minPlayMinutes=4,
                              remindAfterSessions=2)], [
            overlay("Dialog", 25, [
                node("Card", [rect((0.5, 0.5), (0, 0), (1000, 1120)), comp("Image", color=CARD, cornerRadius=70)], [
                    text("Title", "Enjoying Snip Drop?", 74, anchor=(0.5, 1), pos=(0, -140), box=(900, 180)),
                    text("Stars", "\u2605\u2605\u2605\u2605\u2605", 120, color=[1.0, 0.80, 0.25, 1], anchor=(0.5, 1),
                         pos=(0, -320), box=(900, 150), translate=False),
                    text("Body", "A rating on the store helps us make more levels.", 48,
                         color=[0.85, 0.88, 0.95, 1], anchor=(0.5, 1), pos=(0, -480), box=(860, 150), bold=False),
                    button("Rate", "RATE NOW", (0.5, 0), (0, 390), (760, 160), GREEN, font=60),
                    button("Later", "LATER", (0.5, 0), (0, 210), (760, 130), GREY, font=52),
                    button("Never", "NO, THANKS", (0.5, 0), (0, 80), (600, 90), [1, 1, 1, 0.001],
                           label_color=[0.75, 0.78, 0.86, 1], font=42),
                ]),
            ], active=False),
        ]),
    ])


def managers():
    """The hub's children of this layer, in the order they wake."""
    return [
        node("I18nManager", [comp("I18nManager", i18NResourcesManager=ref("PGManager/I18nManager/I18nResourcesManager"))],
             [node("I18nResourcesManager", [comp("I18nResourcesManager")])]),
        node("SoundManager", [comp("SoundManager")]),
        node("VibrationManager", [comp("VibrationManager")]),
        no_internet(),
        rate_box(),
        node("PushNotificationManager", [comp("PushNotificationManager")]),
        settings_panel(),
    ]
