#pragma once
// Sprite renderers draw a sprite as a flat rectangle in the object's xy plane, tinted by `color`.
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace somnia {

class SpriteRenderer : public Renderer {
 public:
  Asset<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;

  void setSprite(std::shared_ptr<Sprite> s) { sprite = Asset<Sprite>(std::move(s), {}); }
  Bounds localBounds() const override;

  static void describe(TypeBuilder<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
    describeRenderer(t);
  }

 private:
  const char* defaultShader() const override { return "sprite"; }
};

}  // namespace somnia
