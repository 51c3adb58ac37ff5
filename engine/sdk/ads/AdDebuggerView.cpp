/*
 * Shows a panel with a header, a close button and a fixed pool of text rows. The widgets are built
 * once, by whichever of open() and setContent() comes first, and afterwards only their text and
 * active flags change. The close button just runs the callback given at construction; hiding the
 * panel takes a call to close().
 */
#include "engine/sdk/ads/AdDebuggerView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/AdOverlayWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

using namespace adwidgets;

AdDebuggerView::AdDebuggerView(World& world, std::function<void()> close) : world_(world), close_(std::move(close)) {}

AdDebuggerView::~AdDebuggerView() {
  // The root is unset when the view was never opened or filled.
  if (GameObject* root = root_.get()) world_.destroy(*root);
}

void AdDebuggerView::build() {
  GameObject& root = canvasRoot(world_, "AdSdkDebugger", kSortOrder);
  root_ = Ref<GameObject>(&root);
  GameObject& panel = fill(root, "Panel");
  image(panel, {0.09f, 0.10f, 0.15f, 1.0f}, 0.0f, true);
  text(at(panel, "Title", {0.5f, 1.0f}, {-60.0f, -160.0f}, {1000.0f, 110.0f}), "Mediation debugger", 76,
       {1.0f, 1.0f, 1.0f, 1.0f}, TextAnchor::MiddleLeft, true);
  GameObject& close = at(panel, "Close", {1.0f, 1.0f}, {-120.0f, -160.0f}, {140.0f, 140.0f});
  image(close, {0.95f, 0.95f, 0.98f, 1.0f}, 70.0f);
  // The handler captures this, so the button must not fire after the view is gone.
  closeButton_ = Ref<Button>(&button(close, [this] {
    if (close_) close_();
  }));
  text(fill(close, "Cross"), "\u2715", 72, {0.08f, 0.09f, 0.14f, 1.0f}, TextAnchor::MiddleCenter, true);
  header_ = Ref<Text>(&text(box(panel, "Sdk", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -420.0f}, {-120.0f, 340.0f}), "", 44,
                            {0.74f, 0.78f, 0.88f, 1.0f}, TextAnchor::UpperLeft));
  // One row more than kMaxRows is built; the extra one holds the overflow line.
  for (size_t i = 0; i <= kMaxRows; ++i) {
    // Row 0 sits at -680 and row 2 at -1140; the 230 pitch leaves 20 between boxes 210 high.
    const float y = -680.0f - 230.0f * static_cast<float>(i);
    GameObject& row = box(panel, "Unit" + std::to_string(i), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, y}, {-80.0f, 210.0f});
    image(row, {1.0f, 1.0f, 1.0f, 0.06f}, 24.0f);
    rows_.emplace_back(&text(box(row, "Text", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {-60.0f, -30.0f}), "", 42,
                             {1.0f, 1.0f, 1.0f, 1.0f}, TextAnchor::MiddleLeft));
    rowBoxes_.emplace_back(&row);
    row.setActive(false);
  }
}

void AdDebuggerView::open() {
  if (!root_) build();
  root_->setActive(true);
}

void AdDebuggerView::close() {
  if (root_) root_->setActive(false);
}

bool AdDebuggerView::isOpen() const { return root_ && root_->activeSelf(); }

void AdDebuggerView::setContent(const std::string& header, const std::vector<std::string>& rows) {
  if (!root_) build();
  header_->setText(header);
  for (size_t i = 0; i < rows_.size(); ++i) {
    std::string line;
    // With kMaxRows + 3 entries, the last slot reads "3 more ad units"; with exactly kMaxRows it
    // stays empty.
    if (i < kMaxRows && i < rows.size()) line = rows[i];
    else if (i == kMaxRows && rows.size() > kMaxRows) line = std::to_string(rows.size() - kMaxRows) + " more ad units";
    if (Text* t = rows_[i].get()) t->setText(line);
    // An empty line hides its box, which also clears rows left from a longer list. An empty string
    // passed in is hidden too.
    if (GameObject* b = rowBoxes_[i].get()) b->setActive(!line.empty());
  }
}

Button* AdDebuggerView::closeButton() const { return isOpen() ? closeButton_.get() : nullptr; }

std::vector<std::string> AdDebuggerView::shownRows() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const GameObject* b = rowBoxes_[i].get();
    // The overflow line counts as a shown row and is returned with the others.
    if (b && b->activeSelf() && rows_[i]) out.push_back(rows_[i]->text());
  }
  return out;
}

}  // namespace engine
