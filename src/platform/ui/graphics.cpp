/*
 * Registers the fields of the drawn controls and canvas groups under their scene names, and tells
 * the UI module when one of them is switched on or off. A graphic finds its canvas by walking up
 * the hierarchy at each call, with nothing cached, so moving an object needs no update here.
 */
#include "platform/ui/graphics.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {
// Does nothing when the engine has no UiModule.
void notifyLayoutChanged(const Component& c) {
  if (auto* m = c.engine().module<UiModule>()) m->canvasChanged();
}

// These tables are filled during static initialization, so Text::describe must not run before
// that, or it would register empty lists of names.
const std::vector<std::pair<const char*, TextAnchor>> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
    {"MiddleLeft", TextAnchor::MiddleLeft},   {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight}};
const std::vector<std::pair<const char*, FontStyle>> kFontStyles = {
    {"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic}, {"BoldAndItalic", FontStyle::BoldAndItalic}};
}  // namespace

// --- Graphic ---

Canvas* Graphic::canvas() const {
  // Starts at the graphic's own object. A disabled canvas is passed over and the walk goes on, so
  // a graphic under a disabled inner canvas belongs to the enabled one further out.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    for (auto* c : o->getComponents<Canvas>())
      if (c->enabled()) return c;
  return nullptr;
}

void Graphic::onEnable() { notifyLayoutChanged(*this); }
void Graphic::onDisable() { notifyLayoutChanged(*this); }

// --- Image ---

float Image::clampedFillAmount() const { return std::clamp(fillAmount, 0.0f, 1.0f); }

// The raw fillAmount is registered, not the clamped one: a value of 1.5 stays 1.5 in the field and
// reads as 1 through clampedFillAmount. The tint is left out, so state colours stay apart from the
// described fields.
void Image::describe(TypeBuilder<Image>& t) {
  t.field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      .field("sprite", &Image::sprite)
      .enumField("type", &Image::type, {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Tiled", Type::Tiled}, {"Filled", Type::Filled}})
      .enumField("fillMethod", &Image::fillMethod,
                 {{"Horizontal", FillMethod::Horizontal},
                  {"Vertical", FillMethod::Vertical},
                  {"Radial90", FillMethod::Radial90},
                  {"Radial180", FillMethod::Radial180},
                  {"Radial360", FillMethod::Radial360}})
      .field("fillAmount", &Image::fillAmount)
      .field("fillClockwise", &Image::fillClockwise)
      .field("fillOrigin", &Image::fillOrigin)
      .field("preserveAspect", &Image::preserveAspect);
}

// --- RawImage ---

void RawImage::describe(TypeBuilder<RawImage>& t) {
  // The fields color and raycastTarget come from Graphic but are listed by each control's
  // describe, so a new shared field has to be added to each of them.
  t.field("color", &RawImage::color)
      .field("raycastTarget", &RawImage::raycastTarget)
      .field("texture", &RawImage::texture)
      .field("uvRect", &RawImage::uvRect);
}

// --- Text ---

void Text::describe(TypeBuilder<Text>& t) {
  t.field("text", &Text::text)
      .field("color", &Text::color)
      .field("raycastTarget", &Text::raycastTarget)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .enumField("fontStyle", &Text::fontStyle, kFontStyles)
      .enumField("alignment", &Text::alignment, kAnchors)
      .field("lineSpacing", &Text::lineSpacing);
}

// --- CanvasGroup ---

void CanvasGroup::onEnable() { notifyLayoutChanged(*this); }
// CanvasGroup is not a Graphic, so it needs its own pair of hooks. Writing alpha or the flags
// directly sends no notice from here.
void CanvasGroup::onDisable() { notifyLayoutChanged(*this); }

void CanvasGroup::describe(TypeBuilder<CanvasGroup>& t) {
  t.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace somnia
