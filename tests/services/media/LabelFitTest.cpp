// Every translated label of the main scene, in every language, fits its rectangle at its font
// size (wrapped as the renderer wraps it) and has every character in the font that draws it.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/GlRenderer.h"

namespace snipdrop::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// When the variable is unset the path is relative, so the test then has to run from the source
// root to find its files.
fs::path assets() {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  return fs::path(src ? src : ".") / "assets";
}

// The third argument turns parse exceptions off. A missing or malformed file gives a discarded
// value, for which is_object() is false, so callers test that before using the result.
json load(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

struct Label {
  std::string path;
  std::string key;
  int fontSize = 0;
  bool bold = false;
  int outline = 0;
  float width = 0.f;
  float height = 0.f;
};

// Returns a pointer into `node`, valid only while the parsed scene lives. The first component of
// the type wins, and null means there is none.
const json* componentOf(const json& node, const std::string& type) {
  if (!node.contains("components")) return nullptr;
  for (const json& c : node["components"]) {
    if (c.value("type", "") == type) return &c;
  }
  return nullptr;
}

// Walks depth first. A node becomes a label when it has a text component, an I18nElement and a
// RectTransform with sizeDelta; other nodes are still descended, since labels may sit below them.
// The path grows on the way down: child "Play" of root "Canvas" is reported as "/Canvas/Play".
void collect(const json& node, const std::string& path, std::vector<Label>& out) {
  const std::string here = path + "/" + node.value("name", "?");
  const json* text = componentOf(node, "Text");
  if (!text) text = componentOf(node, "AdvancedText");
  const json* rect = componentOf(node, "RectTransform");
  if (text && componentOf(node, "I18nElement") && rect && rect->contains("sizeDelta")) {
    Label l;
    l.path = here;
    l.key = text->value("text", "");
    l.fontSize = text->value("fontSize", 40);
    l.bold = text->value("bold", false);
    // Plain Text has no outline. For AdvancedText the width defaults to 3 and a fraction is cut
    // off, so 2.9 counts as 2.
    l.outline = componentOf(node, "AdvancedText") ? static_cast<int>(text->value("outlineWidth", 3.0)) : 0;
    l.width = (*rect)["sizeDelta"][0].get<float>();
    l.height = (*rect)["sizeDelta"][1].get<float>();
    out.push_back(l);
  }
  if (node.contains("children")) {
    for (const json& c : node["children"]) collect(c, here, out);
  }
}

class LabelFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const json scene = load(assets() / "Scenes" / "Main.json");
    ASSERT_TRUE(scene.is_object());
    for (const json& root : scene["roots"]) collect(root, "", labels);
    // Guards against an empty pass: if the scene's layout changed and collect() found next to
    // nothing, the loop in the test would check nothing and succeed.
    ASSERT_GT(labels.size(), 15u);
    // The files in I18n decide which languages are tested, and the file stem is the code. A base
    // table of the same name is optional and merely adds keys.
    for (const auto& entry : fs::directory_iterator(assets() / "I18n")) {
      const std::string code = entry.path().stem().string();
      json table = load(entry.path());
      json base = load(assets() / "I18nBase" / (code + ".json"));
      ASSERT_TRUE(table.is_object()) << code;
      if (base.is_object()) table.insert(base.begin(), base.end());  // insert keeps the game's entries
      tables[code] = table;
    }
  }
  // Fonts must be closed before TTF_Quit, because they belong to the library it shuts down.
  void TearDown() override {
    for (auto& [key, f] : fonts) TTF_CloseFont(f);
    TTF_Quit();
  }

  // Opens each face once per size and style, since the test asks for the same few fonts for every
  // label and language. A failed open is cached as null too, so the caller has to check. The style
  // is part of the key because it is set on the shared font object: size 40 in bold ends in
  // "#40b".
  TTF_Font* font(const std::string& path, int size, bool bold) {
    const std::string key = path + "#" + std::to_string(size) + (bold ? "b" : "");
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (f && bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    return fonts[key] = f;
  }

  // Decodes UTF-8 and expects well-formed text. The lead byte gives the length and the top bits,
  // and each following byte adds six more. For "é", bytes C3 A9, the lead gives 3, then 3 * 64 +
  // 0x29 = 233, which is U+00E9.
  static std::vector<Uint32> codepoints(const std::string& s) {
    std::vector<Uint32> out;
    for (size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      Uint32 cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
      for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
      out.push_back(cp);
      i += static_cast<size_t>(n);
    }
    return out;
  }

  std::vector<Label> labels;
  std::map<std::string, json> tables;
  std::map<std::string, TTF_Font*> fonts;
};

TEST_F(LabelFitTest, EveryTranslatedLabelFitsItsRectangleInEveryLanguage) {
  const engine::RendererConfig config;
  // A lost or misplaced translation folder would otherwise shrink the test unnoticed.
  ASSERT_GE(tables.size(), 9u);
  for (const auto& [code, table] : tables) {
    for (const Label& l : labels) {
      SCOPED_TRACE(code + " " + l.path);
      ASSERT_TRUE(table.contains(l.key)) << "'" << l.key << "' has no translation";
      const std::string text = table[l.key].get<std::string>();
      // The renderer's choice: the main face, or the fallback when it lacks characters.
      TTF_Font* main = font(l.bold ? config.boldFont : config.regularFont, l.fontSize, false);
      ASSERT_NE(main, nullptr);
      TTF_Font* f = main;
      for (Uint32 cp : codepoints(text)) {
        // One missing character moves the whole text to the fallback, not just that character, so
        // the fallback must cover the full text. Bold has its own main face but is a style on the
        // fallback, hence the flag is passed only here.
        if (!TTF_GlyphIsProvided32(main, cp)) f = font(config.fallbackFont, l.fontSize, l.bold);
      }
      ASSERT_NE(f, nullptr) << config.fallbackFont;
      for (Uint32 cp : codepoints(text)) EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << "U+" << std::hex << cp;
      int w = 0, h = 0;
      TTF_SizeUTF8(f, text.c_str(), &w, &h);
      // The outline adds to both sides, and one pixel of rounding is allowed. With a width of 200
      // and an outline of 3, text up to 195 pixels stays on one line, as 195 + 6 = 201.
      if (w + 2 * l.outline <= l.width + 1) {
        EXPECT_LE(TTF_FontHeight(f) + 2 * l.outline, l.height + 1) << "'" << text << "' is too tall";
        continue;
      }
      // Too long for one line: the renderer wraps it at the rectangle's width.
      size_t start = 0;
      // Measures word by word, since wrapping cannot help a word wider than the rectangle. For "GO
      // ON" the pairs of start and end are 0, 2 and 3, 5; then start is 6, past the size of 5, and
      // the loop ends.
      while (start <= text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        int ww = 0;
        TTF_SizeUTF8(f, text.substr(start, end - start).c_str(), &ww, nullptr);
        const bool spaced = text.find(' ') != std::string::npos;
        // Text without a single space has no words to measure, so it is judged by its wrapped
        // height alone.
        if (spaced) {
          EXPECT_LE(ww + 2 * l.outline, l.width + 1) << "the word '" << text.substr(start, end - start) << "' is too wide";
        }
        start = end + 1;
      }
      SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                      static_cast<Uint32>(l.width));
      ASSERT_NE(s, nullptr) << TTF_GetError();
      // The surface holds all wrapped lines, so its height is that of the whole paragraph.
      EXPECT_LE(s->h + 2 * l.outline, l.height + 1) << "'" << text << "' needs more lines than fit";
      SDL_FreeSurface(s);
    }
  }
}

}  // namespace
}  // namespace snipdrop::test
