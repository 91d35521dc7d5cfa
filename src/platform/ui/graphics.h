#pragma once
// Drawn controls: images (with fill), raw images, texts, and canvas groups that fade and block whole panels.
// A graphic is drawn and hit only on an object under an enabled canvas.
#include <string>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/texture.h"
#include "platform/ui/rect.h"

namespace somnia {

template <class T>
class TypeBuilder;
class Canvas;

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;  // hit by pointer rays

  // The nearest canvas up the hierarchy, or null.
  Canvas* canvas() const;
  // Whether a point in the object's local units, inside its rectangle, hits the graphic (all of it, here).
  virtual bool hitsLocalPoint(Vec2 /*local*/) const { return true; }

  // A colour that state changes (buttons) multiply with `color`, apart from the scene's value.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }

  void onEnable() override;
  void onDisable() override;

 private:
  Color tint_ = Color::white();
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  Asset<Sprite> sprite;  // none: a plain rectangle of `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;      // 0..1 of the image shown when Filled; values outside are read clamped
  bool fillClockwise = true;
  int fillOrigin = 0;        // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  bool preserveAspect = false;

  float clampedFillAmount() const;
  static void describe(TypeBuilder<Image>& t);
};

class RawImage : public Graphic {
 public:
  Asset<Texture2D> texture;
  Vec4 uvRect{0, 0, 1, 1};  // x, y, width, height in texture coordinates
  static void describe(TypeBuilder<RawImage>& t);
};

class Text : public Graphic {
 public:
  std::string text;
  Asset<Font> font;  // none: the default font
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  static void describe(TypeBuilder<Text>& t);
};

// Fades, and switches off the pointer for, everything on its object and below it.
class CanvasGroup : public Component {
 public:
  float alpha = 1;             // multiplies the alpha of every graphic below (clamped to 0..1 when drawn)
  bool interactable = true;    // buttons and sliders below react to the pointer
  bool blocksRaycasts = true;  // graphics below can be hit
  bool ignoreParentGroups = false;

  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<CanvasGroup>& t);
};

}  // namespace somnia
