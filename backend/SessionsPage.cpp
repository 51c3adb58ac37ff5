/*
 * Renders the stored sessions in two forms: a JSON document, and an HTML page with a bar chart and
 * a table. Both read the store afresh on each call and keep nothing between calls. The page grows
 * as one string from top to bottom, with small helpers turning times, device keys and day counts
 * into text or SVG. Strings from the store pass through escape before they enter the markup, while
 * the JSON takes them raw and leaves the quoting to the library.
 */
#include <algorithm>
#include <ctime>

#include "backend/BackendServer.h"

namespace backend {

namespace {

// Covers both quote characters too, so the result fits in text and in quoted attributes such as
// title. It makes one pass over the input, so the ampersands it writes are not escaped again.
std::string escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Drops the milliseconds, so 1999 falls in second 1. gmtime_r fills a local tm, so calls on
// several threads share no buffer.
std::string utcTime(int64_t ms) {
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string shortDevice(const std::string& key) { return key.size() > 12 ? key.substr(0, 12) + "\u2026" : key; }

// Rounds down to whole seconds: 125999 gives 2 min 5 s.
std::string duration(int ms) {
  const int s = ms / 1000;
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

// Bars of sessions per day, drawn as inline SVG (no script, no build step).
std::string chart(const std::vector<std::pair<std::string, int64_t>>& days) {
  const int w = 720, h = 220, left = 40, bottom = 40;
  // Starts at 1 so that the division for the bar height never meets a zero.
  int64_t top = 1;
  for (const auto& d : days) top = std::max(top, d.second);
  std::string svg = "<svg viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
                    "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                    "\" role=\"img\" aria-label=\"Sessions per day\">";
  svg += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(h - bottom) + "\" x2=\"" +
         std::to_string(w - 10) + "\" y2=\"" + std::to_string(h - bottom) + "\" stroke=\"#888\"/>";
  svg += "<text x=\"4\" y=\"20\" font-size=\"12\" fill=\"#555\">" + std::to_string(top) + "</text>";
  if (days.empty()) {
    svg += "<text x=\"" + std::to_string(w / 2 - 60) + "\" y=\"" + std::to_string(h / 2) +
           "\" fill=\"#777\">no sessions yet</text>";
  }
  const int n = static_cast<int>(days.size());
  // Days share 660 pixels equally: 30 days get 22 each, leaving bars of 14 after the 8-pixel gap.
  // A single day would get all 660, so the width is capped at 60; it is also kept to at least 4.
  const int slot = n > 0 ? (w - left - 20) / n : 0;
  const int barW = std::max(4, std::min(60, slot - 8));
  for (int i = 0; i < n; ++i) {
    // The tallest bar is 150 pixels; with a top of 4, a day of 3 gets 112. The product comes
    // first, since 3 / 4 in integers would be 0.
    const int barH = static_cast<int>((h - bottom - 30) * days[i].second / top);
    const int x = left + i * slot + (slot - barW) / 2;
    const int y = h - bottom - barH;
    svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(barW) +
           "\" height=\"" + std::to_string(barH) + "\" fill=\"#3f7fe0\"><title>" + escape(days[i].first) + ": " +
           std::to_string(days[i].second) + "</title></rect>";
    svg += "<text x=\"" + std::to_string(x + barW / 2) + "\" y=\"" + std::to_string(y - 4) +
           "\" font-size=\"12\" text-anchor=\"middle\">" + std::to_string(days[i].second) + "</text>";
    // Needs a day of at least 5 characters, as substr throws past the end; YYYY-MM-DD leaves
    // MM-DD.
    svg += "<text x=\"" + std::to_string(x + barW / 2) + "\" y=\"" + std::to_string(h - bottom + 16) +
           "\" font-size=\"11\" text-anchor=\"middle\" fill=\"#555\">" + escape(days[i].first.substr(5)) + "</text>";
  }
  return svg + "</svg>";
}

}  // namespace

// limit caps the sessions list alone; count is the store's total and per_day asks for up to 60
// days. The posted body goes out as a string, not as nested JSON.
nlohmann::json sessionsJson(BackendStore& store, int limit) {
  nlohmann::json out;
  out["count"] = store.sessionCount();
  // Set to an array up front, so that an empty store gives [] and not null.
  out["per_day"] = nlohmann::json::array();
  for (const auto& [day, n] : store.sessionsPerDay(60)) out["per_day"].push_back({{"day", day}, {"count", n}});
  out["sessions"] = nlohmann::json::array();
  for (const SessionRow& r : store.latestSessions(limit)) {
    out["sessions"].push_back({{"id", r.id},
                               {"key", r.key},
                               {"received", utcTime(r.receivedMs)},
                               {"received_ms", r.receivedMs},
                               {"device_key", r.deviceKey},
                               {"game_key", r.gameKey},
                               {"game_version", r.gameVersion},
                               {"games", r.games},
                               {"levels", r.levels},
                               {"playtime_ms", r.playtimeMs},
                               {"interstitials", r.interstitials},
                               {"rewardeds", r.rewardeds},
                               {"banners", r.banners},
                               {"fps", r.fps},
                               {"body", r.body}});
  }
  return out;
}

std::string sessionsPage(BackendStore& store) {
  // The reads are separate calls, so a session stored in between can count in the total and yet be
  // absent from the table until the page refreshes, 10 seconds later.
  const std::vector<SessionRow> rows = store.latestSessions(50);
  const int64_t total = store.sessionCount();
  std::string html =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Snip Drop backend</title>"
      "<meta http-equiv=\"refresh\" content=\"10\">"
      "<style>body{font-family:sans-serif;margin:24px;color:#222;background:#f7f8fb}"
      "h1{font-size:22px}table{border-collapse:collapse;background:#fff;font-size:13px}"
      "th,td{border:1px solid #dde;padding:4px 8px;text-align:left;white-space:nowrap}td.l{white-space:normal}th{background:#eef1f8}"
      "td.n{text-align:right}code{font-size:12px}.card{background:#fff;padding:12px;border:1px solid #dde;"
      "display:inline-block;margin-bottom:16px}</style></head><body>";
  html += "<h1>Snip Drop development backend</h1>";
  html += "<p>" + std::to_string(total) + " session(s) stored. Data: <a href=\"/sessions.json\">/sessions.json</a></p>";
  html += "<div class=\"card\"><h2 style=\"font-size:16px;margin:0 0 8px\">Sessions per day (UTC)</h2>" +
          chart(store.sessionsPerDay(30)) + "</div>";
  html += "<h2 style=\"font-size:16px\">Latest sessions</h2><table><tr><th>#</th><th>Received (UTC)</th>"
          "<th>Device</th><th>Game</th><th>Games</th><th>Levels</th><th>Duration</th>"
          "<th>Interstitials</th><th>Rewarded</th><th>Banners</th><th>FPS</th></tr>";
  for (const SessionRow& r : rows) {
    html += "<tr><td class=\"n\">" + std::to_string(r.id) + "</td><td>" + escape(utcTime(r.receivedMs)) +
            "</td><td><code title=\"" + escape(r.deviceKey) + "\">" + escape(shortDevice(r.deviceKey)) +
            "</code></td><td>" + escape(r.gameKey) + " " + escape(r.gameVersion) + "</td><td class=\"n\">" +
            std::to_string(r.games) + "</td><td class=\"l\">" + escape(r.levels.empty() ? "\u2014" : r.levels) + "</td><td>" +
            escape(duration(r.playtimeMs)) + "</td><td class=\"n\">" + std::to_string(r.interstitials) +
            "</td><td class=\"n\">" + std::to_string(r.rewardeds) + "</td><td class=\"n\">" +
            std::to_string(r.banners) + "</td><td class=\"n\">" + std::to_string(r.fps) + "</td></tr>";
  }
  // colspan matches the 11 header cells, so a new column has to change both.
  if (rows.empty()) html += "<tr><td colspan=\"11\">No session yet: play the game with --backend pointing here.</td></tr>";
  html += "</table></body></html>\n";
  return html;
}

}  // namespace backend
