"""The translation tables: assets/I18n/<CODE>.json holds the game's own labels, and
assets/I18nBase/<CODE>.json the service layer's (settings, no-network notice, rate popup), which
fill in whatever a game's table leaves out. Keys are the labels' texts as placed in the scene."""
import json
import os

from common import ROOT

LANGUAGES = ["EN", "FR", "DE", "ES", "IT", "PT", "RU", "JA", "ZH"]

# Game labels, in the order of LANGUAGES after English.
GAME = {
    # The product name stays as it is everywhere.
    "SNIP DROP": ["SNIP DROP"] * 8,
    "Drag the pin, cut the rope!": [
        "Fais glisser l'\u00e9pingle, coupe la corde !",
        "Zieh den Stift, schneide das Seil!",
        "\u00a1Mueve el clavo, corta la cuerda!",
        "Trascina il perno, taglia la corda!",
        "Arraste o pino, corte a corda!",
        "\u0414\u0432\u0438\u0433\u0430\u0439 \u0431\u0443\u043b\u0430\u0432\u043a\u0443, \u0440\u0435\u0436\u044c \u0432\u0435\u0440\u0451\u0432\u043a\u0443!",
        "\u30d4\u30f3\u3092\u52d5\u304b\u3057\u3066\u30ed\u30fc\u30d7\u3092\u5207\u308d\u3046\uff01",
        "\u62d6\u52a8\u9489\u5b50\uff0c\u526a\u65ad\u7ef3\u5b50\uff01"],
    "PLAY": ["JOUER", "SPIELEN", "JUGAR", "GIOCA", "JOGAR", "\u0418\u0413\u0420\u0410\u0422\u042c",
             "\u30d7\u30ec\u30a4", "\u5f00\u59cb"],
    "SKIP": ["PASSER", "SKIP", "SALTAR", "SALTA", "PULAR", "\u041f\u0420\u041e\u041f\u0423\u0421\u041a",
             "\u30b9\u30ad\u30c3\u30d7", "\u8df3\u8fc7"],
    "CUT!": ["COUPE !", "SCHNITT!", "\u00a1CORTA!", "TAGLIA!", "CORTE!", "\u0420\u0415\u0416\u042c!",
             "\u30ab\u30c3\u30c8\uff01", "\u526a\u65ad\uff01"],
    "LEVEL COMPLETE!": ["BRAVO !", "GESCHAFFT!", "\u00a1SUPERADO!", "COMPLETATO!", "CONCLU\u00cdDO!",
                        "\u041f\u0420\u041e\u0419\u0414\u0415\u041d\u041e!", "\u30af\u30ea\u30a2\uff01",
                        "\u8fc7\u5173\uff01"],
    "NEXT": ["SUIVANT", "WEITER", "SIGUIENTE", "AVANTI", "PR\u00d3XIMO", "\u0414\u0410\u041b\u0415\u0415",
             "\u6b21\u3078", "\u4e0b\u4e00\u5173"],
    "OOPS!": ["OUPS !", "HOPPLA!", "\u00a1UY!", "OPS!", "OPA!", "\u0423\u041f\u0421!", "\u304a\u3063\u3068\uff01",
              "\u54ce\u5440\uff01"],
    "RETRY": ["REJOUER", "NOCHMAL", "OTRA VEZ", "RIPROVA", "DE NOVO", "\u0415\u0429\u0401 \u0420\u0410\u0417",
              "\u30ea\u30c8\u30e9\u30a4", "\u91cd\u8bd5"],
    "Level ": ["Niveau ", "Level ", "Nivel ", "Livello ", "N\u00edvel ", "\u0423\u0440\u043e\u0432\u0435\u043d\u044c ",
               "\u30ec\u30d9\u30eb ", "\u5173\u5361 "],
}

# Service-layer labels.
BASE = {
    "@language": ["Fran\u00e7ais", "Deutsch", "Espa\u00f1ol", "Italiano", "Portugu\u00eas",
                  "\u0420\u0443\u0441\u0441\u043a\u0438\u0439", "\u65e5\u672c\u8a9e", "\u4e2d\u6587"],
    "SETTINGS": ["R\u00c9GLAGES", "OPTIONEN", "AJUSTES", "OPZIONI", "AJUSTES",
                 "\u041d\u0410\u0421\u0422\u0420\u041e\u0419\u041a\u0418", "\u8a2d\u5b9a", "\u8bbe\u7f6e"],
    "SOUND": ["SONS", "T\u00d6NE", "SONIDO", "SUONI", "SOM", "\u0417\u0412\u0423\u041a\u0418",
              "\u52b9\u679c\u97f3", "\u97f3\u6548"],
    "MUSIC": ["MUSIQUE", "MUSIK", "M\u00daSICA", "MUSICA", "M\u00daSICA", "\u041c\u0423\u0417\u042b\u041a\u0410",
              "\u97f3\u697d", "\u97f3\u4e50"],
    "VIBRATION": ["VIBRATIONS", "VIBRATION", "VIBRACI\u00d3N", "VIBRAZIONE", "VIBRA\u00c7\u00c3O",
                  "\u0412\u0418\u0411\u0420\u0410\u0426\u0418\u042f", "\u632f\u52d5", "\u632f\u52a8"],
    "PRIVACY": ["CONFIDENTIALIT\u00c9", "DATENSCHUTZ", "PRIVACIDAD", "PRIVACY", "PRIVACIDADE",
                "\u041a\u041e\u041d\u0424\u0418\u0414\u0415\u041d\u0426\u0418\u0410\u041b\u042c\u041d\u041e\u0421\u0422\u042c",
                "\u30d7\u30e9\u30a4\u30d0\u30b7\u30fc", "\u9690\u79c1"],
    "Privacy settings are not available.": [
        "Les r\u00e9glages de confidentialit\u00e9 ne sont pas disponibles.",
        "Die Datenschutz-Einstellungen sind nicht verf\u00fcgbar.",
        "Los ajustes de privacidad no est\u00e1n disponibles.",
        "Le impostazioni della privacy non sono disponibili.",
        "As op\u00e7\u00f5es de privacidade n\u00e3o est\u00e3o dispon\u00edveis.",
        "\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438 \u043a\u043e\u043d\u0444\u0438\u0434\u0435\u043d\u0446\u0438\u0430\u043b\u044c\u043d\u043e\u0441\u0442\u0438 \u043d\u0435\u0434\u043e\u0441\u0442\u0443\u043f\u043d\u044b.",
        "\u30d7\u30e9\u30a4\u30d0\u30b7\u30fc\u8a2d\u5b9a\u306f\u5229\u7528\u3067\u304d\u307e\u305b\u3093\u3002",
        "\u9690\u79c1\u8bbe\u7f6e\u4e0d\u53ef\u7528\u3002"],
    "The ad debugger is not available.": [
        "Le d\u00e9bogueur de publicit\u00e9s n'est pas disponible.",
        "Der Werbe-Debugger ist nicht verf\u00fcgbar.",
        "El depurador de anuncios no est\u00e1 disponible.",
        "Il debugger degli annunci non \u00e8 disponibile.",
        "O depurador de an\u00fancios n\u00e3o est\u00e1 dispon\u00edvel.",
        "\u041e\u0442\u043b\u0430\u0434\u0447\u0438\u043a \u0440\u0435\u043a\u043b\u0430\u043c\u044b \u043d\u0435\u0434\u043e\u0441\u0442\u0443\u043f\u0435\u043d.",
        "\u5e83\u544a\u30c7\u30d0\u30c3\u30ac\u30fc\u306f\u5229\u7528\u3067\u304d\u307e\u305b\u3093\u3002",
        "\u5e7f\u544a\u8c03\u8bd5\u5668\u4e0d\u53ef\u7528\u3002"],
    "No internet connection": [
        "Pas de connexion Internet", "Keine Internetverbindung", "Sin conexi\u00f3n a Internet",
        "Nessuna connessione", "Sem conex\u00e3o com a internet",
        "\u041d\u0435\u0442 \u043f\u043e\u0434\u043a\u043b\u044e\u0447\u0435\u043d\u0438\u044f \u043a \u0441\u0435\u0442\u0438",
        "\u30cd\u30c3\u30c8\u63a5\u7d9a\u304c\u3042\u308a\u307e\u305b\u3093", "\u6ca1\u6709\u7f51\u7edc\u8fde\u63a5"],
    "Check your connection and try again.": [
        "V\u00e9rifie ta connexion et r\u00e9essaie.",
        "Pr\u00fcfe deine Verbindung und versuche es erneut.",
        "Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.",
        "Controlla la connessione e riprova.",
        "Verifique sua conex\u00e3o e tente de novo.",
        "\u041f\u0440\u043e\u0432\u0435\u0440\u044c\u0442\u0435 \u043f\u043e\u0434\u043a\u043b\u044e\u0447\u0435\u043d\u0438\u0435 \u0438 \u043f\u043e\u043f\u0440\u043e\u0431\u0443\u0439\u0442\u0435 \u0441\u043d\u043e\u0432\u0430.",
        "\u63a5\u7d9a\u3092\u78ba\u8a8d\u3057\u3066\u304f\u3060\u3055\u3044\u3002",
        "\u8bf7\u68c0\u67e5\u7f51\u7edc\u8fde\u63a5\u540e\u91cd\u8bd5\u3002"],
    "Enjoying Snip Drop?": [
        "Snip Drop te pla\u00eet ?", "Gef\u00e4llt dir Snip Drop?", "\u00bfTe gusta Snip Drop?",
        "Ti piace Snip Drop?", "Curtindo o Snip Drop?",
        "\u041d\u0440\u0430\u0432\u0438\u0442\u0441\u044f Snip Drop?",
        "Snip Drop\u306f\u697d\u3057\u3044\uff1f", "\u559c\u6b22 Snip Drop \u5417\uff1f"],
    "A rating on the store helps us make more levels.": [
        "Une note sur la boutique nous aide \u00e0 cr\u00e9er plus de niveaux.",
        "Eine Bewertung im Store hilft uns, mehr Level zu bauen.",
        "Una valoraci\u00f3n en la tienda nos ayuda a crear m\u00e1s niveles.",
        "Un voto sullo store ci aiuta a creare altri livelli.",
        "Uma avalia\u00e7\u00e3o na loja nos ajuda a criar mais fases.",
        "\u041e\u0446\u0435\u043d\u043a\u0430 \u0432 \u043c\u0430\u0433\u0430\u0437\u0438\u043d\u0435 \u043f\u043e\u043c\u043e\u0433\u0430\u0435\u0442 \u043d\u0430\u043c \u0434\u0435\u043b\u0430\u0442\u044c \u043d\u043e\u0432\u044b\u0435 \u0443\u0440\u043e\u0432\u043d\u0438.",
        "\u30b9\u30c8\u30a2\u3067\u306e\u8a55\u4fa1\u304c\u52b1\u307f\u306b\u306a\u308a\u307e\u3059\u3002",
        "\u5728\u5546\u5e97\u8bc4\u5206\u80fd\u5e2e\u6211\u4eec\u505a\u66f4\u591a\u5173\u5361\u3002"],
    "RATE NOW": ["NOTER", "BEWERTEN", "VALORAR", "VALUTA ORA", "AVALIAR", "\u041e\u0426\u0415\u041d\u0418\u0422\u042c",
                 "\u8a55\u4fa1\u3059\u308b", "\u53bb\u8bc4\u5206"],
    "LATER": ["PLUS TARD", "SP\u00c4TER", "M\u00c1S TARDE", "PI\u00d9 TARDI", "MAIS TARDE", "\u041f\u041e\u0417\u0416\u0415",
              "\u3042\u3068\u3067", "\u4ee5\u540e\u518d\u8bf4"],
    "NO, THANKS": ["NON, MERCI", "NEIN, DANKE", "NO, GRACIAS", "NO, GRAZIE", "N\u00c3O, OBRIGADO",
                   "\u041d\u0415\u0422, \u0421\u041f\u0410\u0421\u0418\u0411\u041e", "\u7d50\u69cb\u3067\u3059",
                   "\u4e0d\u4e86\uff0c\u8c22\u8c22"],
}
ENGLISH_OVERRIDES = {"@language": "English"}


def table(rows, lang):
    i = LANGUAGES.index(lang)
    out = {}
    for key, texts in rows.items():
        assert len(texts) == len(LANGUAGES) - 1, key
        out[key] = ENGLISH_OVERRIDES.get(key, key) if i == 0 else texts[i - 1]
    return out


def write_table(folder, lang, data):
    path = os.path.join(ROOT, folder, lang + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write_all():
    for lang in LANGUAGES:
        write_table("I18n", lang, table(GAME, lang))
        write_table("I18nBase", lang, table(BASE, lang))


if __name__ == "__main__":
    write_all()
