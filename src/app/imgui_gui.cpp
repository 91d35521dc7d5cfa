/*
 * Paints immediate-mode GUI calls and canvas controls with Dear ImGui's background draw list. A
 * GUI call goes first to the recorder, which decides whether a button was pressed, and then to
 * paint, so the picture has no say in the result. installWindowUi hands the backend to the UI
 * module and sets the renderer's beforeDraw hook. That hook paints screen-space canvases at once
 * and queues world-space ones as quads and texts on the renderer. An ImGui context must be current
 * when it runs, since drawScreenControls does not check for one.
 */
#include "app/imgui_gui.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/gl/window_renderer.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {

// Channels are clamped and rounded to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.3 is
// held at 255.
ImU32 colour(Color c) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Alpha is multiplied as well, so a fill of alpha 0.78 under a tint of alpha 0.5 comes out at
// 0.39.
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

ImTextureID textureOf(WindowRenderer& r, const Texture2D& t) {
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(r.textureId(t)));
}

// Text inside a rectangle at an anchor; wrapped at the rectangle's width when asked.
void text(ImDrawList* list, const Rect& rect, const std::string& s, float size, TextAnchor anchor, bool wrap, ImU32 col) {
  if (s.empty()) return;
  ImFont* font = ImGui::GetFont();
  // ImGui takes a wrap width of 0 as no wrapping, so an empty rectangle is raised to 1 to keep
  // wrapping on.
  const float wrapWidth = wrap ? std::max(rect.width, 1.0f) : 0.0f;
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrapWidth, s.c_str());
  Vec2 f = anchorFraction(anchor);
  // The anchor's fraction is the share of spare room left before the text: 80 pixels of text in a
  // width of 200 at 0.5 start 60 in. Text larger than the rectangle gets a negative offset and is
  // cut by the clip below.
  ImVec2 at(rect.x + (rect.width - extent.x) * f.x, rect.y + (rect.height - extent.y) * f.y);
  list->PushClipRect(ImVec2(rect.x, rect.y), ImVec2(rect.xMax(), rect.yMax()), true);
  list->AddText(font, size, at, col, s.c_str(), nullptr, wrapWidth);
  list->PopClipRect();
}

// The rectangle around the corners (text does not turn with the GUI matrix; it stays upright at its place).
Rect around(const Vec2 (&c)[4]) {
  Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])), hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  return Rect::fromMinMax(lo, hi);
}

}  // namespace

// paint reads the pointer from the kept copy to choose a button's fill.
void ImGuiGui::beginFrame(const GuiFrame& frame) {
  frame_ = frame;
  recorder_.beginFrame(frame);
}

bool ImGuiGui::draw(const GuiDraw& call) {
  const bool pressed = recorder_.draw(call);
  paint(call);
  return pressed;
}

void ImGuiGui::endFrame() { recorder_.endFrame(); }

void ImGuiGui::paint(const GuiDraw& call) {
  // Without a context only the painting is skipped; draw has already recorded the call and still
  // returns its press.
  if (!ImGui::GetCurrentContext()) return;
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const float size = call.style.fontSize > 0 ? static_cast<float>(call.style.fontSize) : ImGui::GetFontSize();
  const Color tint = call.color;
  const ImU32 textColour = colour(times(call.style.textColor, tint));
  // Corners 0 and 2 are opposite each other, which is enough for a call that is not turned; a
  // turned one needs the bounds of all four.
  const Rect upright = call.rotation == 0 ? Rect::fromMinMax(call.corners[0], call.corners[2]) : around(call.corners);
  switch (call.kind) {
    case GuiDraw::Kind::Box:
    case GuiDraw::Kind::Button: {
      const bool hovered = upright.contains(frame_.pointer);
      // A box ignores the pointer. A button's fill brightens from 0.2 to 0.28 under the pointer
      // and to 0.35 while it is held there.
      Color fill = call.kind == GuiDraw::Kind::Box ? Color(0.1f, 0.1f, 0.12f, 0.78f)
                   : hovered && frame_.pointerHeld ? Color(0.35f, 0.35f, 0.4f, 0.92f)
                   : hovered ? Color(0.28f, 0.28f, 0.33f, 0.9f) : Color(0.2f, 0.2f, 0.24f, 0.88f);
      list->AddQuadFilled(im(call.corners[0]), im(call.corners[1]), im(call.corners[2]), im(call.corners[3]), colour(times(fill, tint)));
      list->AddQuad(im(call.corners[0]), im(call.corners[1]), im(call.corners[2]), im(call.corners[3]),
                    colour(times(Color(0.6f, 0.6f, 0.65f, 0.6f), tint)));
      // The margin is 4 at the sides and 3 above and below, hence 8 and 6 off the size. A button 6
      // wide gets an inner width of 0, not -2.
      Rect inner{upright.x + 4, upright.y + 3, std::max(upright.width - 8, 0.0f), std::max(upright.height - 6, 0.0f)};
      text(list, inner, call.text, size, call.style.alignment, call.style.wordWrap, textColour);
      break;
    }
    case GuiDraw::Kind::Label:
      if (call.texture) {
        // The corners run from the top left clockwise, and v is 1 at the top because texture rows
        // start at the bottom.
        list->AddImageQuad(textureOf(renderer_, *call.texture), im(call.corners[0]), im(call.corners[1]), im(call.corners[2]),
                           im(call.corners[3]), ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), ImVec2(0, 0), colour(tint));
      } else {
        text(list, upright, call.text, size, call.style.alignment, call.style.wordWrap, textColour);
      }
      break;
    case GuiDraw::Kind::Texture: {
      if (!call.texture) break;
      // The picture's own rectangle inside `rect`, carried by the same matrix as the corners.
      const Rect r = call.imageRect;
      Vec2 p[4] = {Gui::transformPoint(call.matrix, {r.x, r.y}), Gui::transformPoint(call.matrix, {r.xMax(), r.y}),
                   Gui::transformPoint(call.matrix, {r.xMax(), r.yMax()}), Gui::transformPoint(call.matrix, {r.x, r.yMax()})};
      const Vec4 uv = call.uvRect;  // textures' rows run from the bottom: the top of the picture is v + h
      // Cuts off what lies outside the call's own area. ImGui's clip rectangles are upright, so a
      // turned call is clipped by its bounds.
      list->PushClipRect(im(around(call.corners).min()), im(around(call.corners).max()), true);
      // The uv rectangle is a corner and a size: (0.25, 0, 0.5, 1) samples u from 0.25 to 0.75,
      // with v = 1 at the top.
      list->AddImageQuad(textureOf(renderer_, *call.texture), im(p[0]), im(p[1]), im(p[2]), im(p[3]), ImVec2(uv.x, uv.y + uv.w),
                         ImVec2(uv.x + uv.z, uv.y + uv.w), ImVec2(uv.x + uv.z, uv.y), ImVec2(uv.x, uv.y), colour(tint));
      list->PopClipRect();
      break;
    }
  }
}

// ui takes ownership of the backend, so the returned reference is good only while ui keeps it. The
// hook captures both arguments by reference and must not run once either is gone.
ImGuiGui& installWindowUi(UiModule& ui, WindowRenderer& renderer) {
  auto backend = std::make_unique<ImGuiGui>(renderer);
  ImGuiGui& ref = *backend;
  ui.setGuiBackend(std::move(backend));
  // World-space controls become pictures in the scene, collected as each scene drawing starts.
  renderer.beforeDraw = [&ui, &renderer] {
    drawScreenControls(ui, renderer);  // under the immediate-mode calls, which come later in the frame
    // Kept between frames to reuse its memory, and emptied before collecting so that no item of
    // the previous frame stays.
    static thread_local std::vector<CanvasDrawItem> items;
    items.clear();
    ui.collectDrawList(items);
    int order = 0;
    for (const CanvasDrawItem& item : items) {
      if (!item.canvas || item.canvas->isScreenSpace() || item.color.a <= 0) continue;
      const Vec3 canvasAt = item.canvas->transform().position();
      WindowRenderer::WorldQuad q;
      // Controls of one canvas share its position as sort point, so this running number tells
      // their layers apart. An item dropped further down has used up its number, which leaves a
      // gap but keeps the order.
      q.order = order++;
      q.sortPoint = canvasAt;
      std::copy(std::begin(item.corners), std::end(item.corners), q.corners);
      q.color = item.color;
      if (auto* image = dynamic_cast<const Image*>(item.graphic)) {
        if (image->sprite && image->sprite->texture) {
          q.texture = image->sprite->texture.get();
          Vec4 r = image->sprite->uvRect();
          // The sprite gives two corners while the quad wants a corner and a size: (0.25, 0, 0.75,
          // 1) becomes (0.25, 0, 0.5, 1).
          q.uv = {r.x, r.y, r.z - r.x, r.w - r.y};
        }
      } else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) {
        q.texture = raw->texture.get();
        q.uv = raw->uvRect;
      } else if (auto* t = dynamic_cast<const Text*>(item.graphic)) {
        const Rect r = UIRect::localRectOf(t->gameObject());
        WindowRenderer::WorldText wt;
        wt.key = t;
        wt.text = t->text;
        if (t->font) wt.font = t->font->file;
        wt.style = static_cast<int>(t->fontStyle);
        wt.fontSize = static_cast<float>(t->fontSize);
        wt.lineSpacing = t->lineSpacing;
        wt.anchor = static_cast<int>(t->alignment);
        wt.rect = {r.x, r.y, r.width, r.height};
        wt.world = t->transform().localToWorld();
        wt.color = item.color;
        wt.order = q.order;
        wt.sortPoint = canvasAt;
        renderer.worldTexts.push_back(std::move(wt));
        // The text is already queued in worldTexts; going on would add a quad for it too.
        continue;
      } else {
        continue;
      }
      renderer.worldQuads.push_back(q);
    }
  };
  return ref;
}

void drawScreenControls(UiModule& ui, WindowRenderer& renderer) {
  static thread_local std::vector<CanvasDrawItem> items;
  items.clear();
  ui.collectDrawList(items);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const float h = static_cast<float>(ui.engine().screen().height);
  // With a height of 720, a canvas point at y = 100 lands at 620.
  auto screen = [h](const Vec3& p) { return ImVec2(p.x, h - p.y); };  // canvases count pixels from the bottom
  for (const CanvasDrawItem& item : items) {
    if (!item.canvas || !item.canvas->isScreenSpace() || item.color.a <= 0) continue;
    // Item corners start at the bottom left and go clockwise; the quads below start at the top
    // left.
    const ImVec2 bl = screen(item.corners[0]), tl = screen(item.corners[1]), tr = screen(item.corners[2]), br = screen(item.corners[3]);
    const ImU32 col = colour(item.color);
    if (auto* image = dynamic_cast<const Image*>(item.graphic)) {
      if (image->sprite && image->sprite->texture) {
        Vec4 r = image->sprite->uvRect();
        list->AddImageQuad(textureOf(renderer, *image->sprite->texture), tl, tr, br, bl, ImVec2(r.x, r.w), ImVec2(r.z, r.w),
                           ImVec2(r.z, r.y), ImVec2(r.x, r.y), col);
      } else {
        // An image without a sprite is a flat panel in its own colour, whereas a raw image without
        // a texture is skipped.
        list->AddQuadFilled(tl, tr, br, bl, col);
      }
    } else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) {
      if (!raw->texture) continue;
      Vec4 u = raw->uvRect;
      list->AddImageQuad(textureOf(renderer, *raw->texture), tl, tr, br, bl, ImVec2(u.x, u.y + u.w), ImVec2(u.x + u.z, u.y + u.w),
                         ImVec2(u.x + u.z, u.y), ImVec2(u.x, u.y), col);
    } else if (auto* t = dynamic_cast<const Text*>(item.graphic)) {
      // After the flip the top corners have the smaller y, so the minimum comes from them and the
      // maximum from the bottom ones.
      Rect r = Rect::fromMinMax({std::min(tl.x, bl.x), std::min(tl.y, tr.y)}, {std::max(tr.x, br.x), std::max(bl.y, br.y)});
      text(list, r, t->text, static_cast<float>(t->fontSize), t->alignment, true, col);
    }
  }
}

}  // namespace somnia
