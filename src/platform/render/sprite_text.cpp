/*
 * Gives sprites their bounds and ties a text mesh to the MeshRenderer that draws it. awake() finds
 * or adds that renderer and links it back to the text, while renderer() can look it up earlier and
 * remembers the result.
 */
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"

namespace somnia {

Bounds SpriteRenderer::localBounds() const {
  if (!sprite) return {};
  // The rectangle is read as min x, min y, max x, max y: (-1, -0.5, 1, 0.5) gives a box from (-1,
  // -0.5, 0) to (1, 0.5, 0), with no depth.
  Vec4 r = sprite->localRect();
  return Bounds::fromMinMax({r.x, r.y, 0}, {r.z, r.w, 0});
}


Renderer* TextMesh::renderer() const {
  // As long as none is found, each call searches again, so a renderer added later is still picked
  // up.
  if (!renderer_) renderer_ = gameObject().getComponent<MeshRenderer>();
  return renderer_.get();
}

const Font& TextMesh::fontOrDefault() const { return font ? *font : *Font::defaultFont(); }

void TextMesh::awake() {
  if (!renderer()) renderer_ = &gameObject().addComponent<MeshRenderer>();
  // If two text meshes share one renderer, the one that awakes later replaces the other here.
  renderer_->text_ = this;
}

void TextMesh::describe(TypeBuilder<TextMesh>& t) {
  using A = Anchor;
  // Enumerators are listed by name, so a new one needs an entry here too.
  t.field("text", &TextMesh::text)
      .field("characterSize", &TextMesh::characterSize)
      .field("fontSize", &TextMesh::fontSize)
      .field("lineSpacing", &TextMesh::lineSpacing)
      .field("offsetZ", &TextMesh::offsetZ)
      .enumField("anchor", &TextMesh::anchor,
                 {{"UpperLeft", A::UpperLeft}, {"UpperCenter", A::UpperCenter}, {"UpperRight", A::UpperRight},
                  {"MiddleLeft", A::MiddleLeft}, {"MiddleCenter", A::MiddleCenter}, {"MiddleRight", A::MiddleRight},
                  {"LowerLeft", A::LowerLeft}, {"LowerCenter", A::LowerCenter}, {"LowerRight", A::LowerRight}})
      .enumField("alignment", &TextMesh::alignment,
                 {{"Left", Alignment::Left}, {"Center", Alignment::Center}, {"Right", Alignment::Right}})
      .enumField("fontStyle", &TextMesh::fontStyle,
                 {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic},
                  {"BoldAndItalic", FontStyle::BoldAndItalic}})
      .field("tabSize", &TextMesh::tabSize)
      .field("richText", &TextMesh::richText)
      .field("color", &TextMesh::color)
      .field("font", &TextMesh::font);
}


}  // namespace somnia
