#pragma once
// Text in the scene: a TextMesh gives the text and its layout; the MeshRenderer on the same object draws it
// (disabling that renderer hides the text). A TextMesh adds the renderer when its object has none.
#include <string>

#include "platform/core/component.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/texture.h"

namespace somnia {

class TextMesh : public Component {
 public:
  enum class Anchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
  enum class Alignment { Left, Center, Right };
  enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

  std::string text = "Hello World";
  float characterSize = 1.0f;  // world units per font unit: the scale of the glyphs
  int fontSize = 0;            // points; 0 takes the font's own size (13)
  float lineSpacing = 1.0f;
  float offsetZ = 0.0f;
  Anchor anchor = Anchor::UpperLeft;
  Alignment alignment = Alignment::Left;
  FontStyle fontStyle = FontStyle::Normal;
  int tabSize = 4;
  bool richText = true;
  Color color = Color::white();
  Asset<Font> font;  // DejaVu Sans when none is given

  // The renderer that draws this text (the MeshRenderer on the same object).
  Renderer* renderer() const;
  const Font& fontOrDefault() const;
  // The font size used to lay out glyphs.
  int effectiveFontSize() const { return fontSize > 0 ? fontSize : 13; }

  void awake() override;
  static void describe(TypeBuilder<TextMesh>& t);

 private:
  mutable Ref<MeshRenderer> renderer_;
};

}  // namespace somnia
