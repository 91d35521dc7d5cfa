/*
 * Highlights a prop when it is entered and takes the highlight back when it is left. The camera
 * messages, the mouse handlers and the press check in update() go through enter() and leave(),
 * which call interaction_enter() and interaction_exit() on this component or on its group. Those
 * two flip over_, restart t_ at 0 and set the tooltip text; update() and onGUI() then read that
 * state to blend the colours and draw the label. start() has to come first, since it collects the
 * materials, the group and the text styles the rest works on.
 */
#include "gaze/mouse_interaction.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/components/animation_component.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/cursor.h"

namespace somnia {


void MouseInteraction::describe(TypeBuilder<MouseInteraction>& t) {
  // The message names must stay equal to the strings passed to invoke() below, because those calls
  // find their method by name.
  t.field("interactionColor", &MouseInteraction::interactionColor)
      .field("interactionSpeed", &MouseInteraction::interactionSpeed)
      .field("emissionIntensity", &MouseInteraction::emissionIntensity)
      .field("useCenterScreen", &MouseInteraction::useCenterScreen)
      .field("useTouchClick", &MouseInteraction::useTouchClick)
      .field("mouseCursor", &MouseInteraction::mouseCursor)
      .field("groupedInteraction", &MouseInteraction::groupedInteraction)
      .field("numberOfAscent", &MouseInteraction::numberOfAscent)
      .field("interactionDistance", &MouseInteraction::interactionDistance)
      .field("interactionAnim", &MouseInteraction::interactionAnim)
      .field("animationLoop", &MouseInteraction::animationLoop)
      .field("animationReset", &MouseInteraction::animationReset)
      .field("showTooltip", &MouseInteraction::showTooltip)
      .field("tooltipUIPanel", &MouseInteraction::tooltipUIPanel)
      .field("fixedToTheObject", &MouseInteraction::fixedToTheObject)
      .field("tooltipPosition", &MouseInteraction::tooltipPosition)
      .field("tooltipText", &MouseInteraction::tooltipText)
      .field("tooltipColor", &MouseInteraction::tooltipColor)
      .field("tooltipSize", &MouseInteraction::tooltipSize)
      .field("textResized", &MouseInteraction::textResized)
      .field("tooltipFont", &MouseInteraction::tooltipFont)
      .enumField("tooltipAlignment", &MouseInteraction::tooltipAlignment,
                 {{"Center", TooltipAlignment::Center}, {"Left", TooltipAlignment::Left}, {"Right", TooltipAlignment::Right}})
      .field("tooltipShadowColor", &MouseInteraction::tooltipShadowColor)
      .field("tooltipShadowPosition", &MouseInteraction::tooltipShadowPosition)
      .message("lookedByCam_enter", &MouseInteraction::lookedByCam_enter)
      .message("lookedByCam_exit", &MouseInteraction::lookedByCam_exit)
      .message("interaction_enter", &MouseInteraction::interaction_enter)
      .message("interaction_exit", &MouseInteraction::interaction_exit)
      .message("clickDelay", &MouseInteraction::clickDelay)
      .message("tooltipDelayOn", &MouseInteraction::tooltipDelayOn)
      .message("tooltipDelayOff", &MouseInteraction::tooltipDelayOff);
}

namespace {

const Color kEmissionOff{0, 0, 0, 1};

TextAnchor anchorOf(TooltipAlignment a) {
  switch (a) {
    case TooltipAlignment::Left: return TextAnchor::UpperLeft;
    case TooltipAlignment::Right: return TextAnchor::UpperRight;
    case TooltipAlignment::Center: break;
  }
  return TextAnchor::UpperCenter;
}

// Nearest integer, halves to the even one; kept within a range an int holds.
int roundHalfEven(float v) {
  // std::clamp lets a NaN through, and converting a NaN to int is undefined, so it becomes 0 here.
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -1.0e6f, 1.0e6f);
  float low = std::floor(v);
  float rest = v - low;
  // 2.5 has the even floor 2 and stays 2, while 3.5 has the odd floor 3 and becomes 4. For -2.5
  // the floor is -3 and fmod gives -1, which is also not 0, so the result is -2.
  if (rest > 0.5f || (rest == 0.5f && std::fmod(low, 2.0f) != 0.0f)) low += 1.0f;
  return static_cast<int>(low);
}

Camera& mainCamera(Engine& engine) {
  Camera* camera = Camera::main(engine);
  if (!camera) throw EngineFailure("there is no camera tagged MainCamera to measure the distance from");
  return *camera;
}

}  // namespace

void MouseInteraction::start() {
  render_ = gameObject().getComponent<Renderer>();
  if (render_) {
    render_->materials();  // makes this renderer's own copies, which the slots then hold
    for (size_t i = 0; i < render_->materialCount(); ++i) {
      std::shared_ptr<Material> m = render_->slot(i).shared();
      allMaterials_.push_back(m);
      // An empty slot still gets an entry, so allMaterials_, baseColor_ and firstIndex_ keep the
      // same length and one index serves all three.
      baseColor_.push_back(m ? m->color() : Color{});
    }
    // Slots that hold the same material share one base colour entry: slots A, B, A give 0, 1, 0.
    // The inner search needs no bound because it stops at i at the latest.
    for (size_t i = 0; i < allMaterials_.size(); ++i) {
      size_t first = 0;
      while (allMaterials_[first] != allMaterials_[i]) ++first;
      firstIndex_.push_back(first);
    }
  } else {
    engine().log().warning("MouseInteraction on \"" + gameObject().path() + "\" has no renderer: it will not change colour",
                           &gameObject());
  }

  if (groupedInteraction) {
    // Short of ancestors, the topmost one is the root.
    GameObject* root = &gameObject();
    // With numberOfAscent = 2 the root is the grandparent. The group is gathered once here, so
    // props added below that root later do not join it.
    for (int i = 0; i < numberOfAscent && root->parent(); ++i) root = root->parent();
    for (MouseInteraction* m : root->getComponentsInChildren<MouseInteraction>()) group_.emplace_back(m);
  }

  if (interactionAnim) {
    animationComponent_ = gameObject().getComponent<Animation>();
    if (!animationComponent_)
      engine().log().warning("MouseInteraction on \"" + gameObject().path() + "\" has a clip but no Animation to play it",
                             &gameObject());
  }

  if (showTooltip) {
    if (tooltipUIPanel) tooltipUIPanel->setActive(false);
    std::shared_ptr<Font> font = tooltipFont ? tooltipFont.shared() : nullptr;
    // The text and its shadow get the same size, font and alignment and differ only in colour, so
    // the two labels lay out alike.
    for (auto [style, colour] : {std::pair{&tooltipStyle_, tooltipColor}, std::pair{&tooltipStyleShadow_, tooltipShadowColor}}) {
      style->textColor = colour;
      style->fontSize = tooltipSize;
      style->fontStyle = FontStyle::Bold;
      style->font = font;
      style->alignment = anchorOf(tooltipAlignment);
    }
  }
}

// --- highlight ---

void MouseInteraction::interaction_enter() {
  // Restarting the factor makes the blend set out from whatever colour the material has now, so a
  // highlight that interrupts a fade does not jump.
  t_ = 0;
  over_ = true;
  currentText_ = tooltipText;
  if (pointerMode() && mouseCursor) Cursor::setCursor(engine(), mouseCursor, {0, 0});
  if (tooltipUIPanel) invoke("tooltipDelayOn", 0.05f);
  if (interactionAnim && animationComponent_) {
    Animation& animation = *animationComponent_;
    const std::string& name = interactionAnim->name();
    // The state is looked up by clip name below, so the clip has to be among the component's clips
    // first.
    if (!animation.hasClip(name)) animation.addClip(interactionAnim);
    AnimationState& state = animation.state(name);
    if (animationReset) {
      state.setTime(0);
      // interaction_exit() may have left this state at speed 0 to hold the first frame; without
      // this the clip would stand still.
      state.setSpeed(1);
    }
    state.setWrapModeOverride(animationLoop ? WrapMode::Loop : WrapMode::Once);
    animation.play(name);
  }
}

void MouseInteraction::interaction_exit() {
  t_ = 0;
  over_ = false;
  currentText_.clear();
  if (pointerMode() && mouseCursor) Cursor::setCursor(engine(), Asset<Texture2D>{}, {0, 0});
  // The delay equals the one on entering, so after a quick pass the hiding still falls due last:
  // entering at 1.00 s and leaving at 1.02 s shows the panel at 1.05 s and hides it at 1.07 s.
  if (tooltipUIPanel) invoke("tooltipDelayOff", 0.05f);
  // A clip that does not loop is left alone and plays on to its end.
  if (interactionAnim && animationComponent_ && animationLoop) {
    Animation& animation = *animationComponent_;
    animation.stop();
    if (animationReset) {
      const std::string& name = interactionAnim->name();
      if (!animation.hasClip(name)) animation.addClip(interactionAnim);
      AnimationState& state = animation.state(name);
      state.setTime(0);
      state.setSpeed(0);
      animation.play(name);  // holds the first frame
    }
  }
}

void MouseInteraction::tooltipDelayOn() {
  if (tooltipUIPanel) tooltipUIPanel->setActive(true);
}

void MouseInteraction::tooltipDelayOff() {
  if (tooltipUIPanel) tooltipUIPanel->setActive(false);
}

// --- entering and leaving ---

bool MouseInteraction::enter(bool setLookedByCam) {
  float distance = glm::distance(mainCamera(engine()).transform().position(), transform().position());
  // The comparison is negated so that a NaN distance is refused too. Only this component's
  // position and limit count, even when a whole group lights up; at a limit of 1000 a distance of
  // exactly 1000 is refused.
  if (!(distance < static_cast<float>(interactionDistance))) return false;
  if (!groupedInteraction) {
    if (setLookedByCam) lookedByCam_ = true;
    interaction_enter();
    return true;
  }
  // Copied: a member's highlight may start or end other components.
  std::vector<Ref<MouseInteraction>> members = group_;
  for (const Ref<MouseInteraction>& ref : members) {
    MouseInteraction* m = ref.get();
    // A member destroyed since start() leaves an empty reference in the group.
    if (!m) continue;
    if (setLookedByCam) m->lookedByCam_ = true;
    // Marks the members that light up on another's behalf. onGUI() draws nothing for them, so a
    // group shows one tooltip, that of the component that was entered.
    if (m != this) m->otherGroupedObj_ = true;
    m->interaction_enter();
  }
  return true;
}

// Has no distance test, so a highlight can end however far the camera has moved away meanwhile.
void MouseInteraction::leave(bool clearLookedByCam) {
  if (!groupedInteraction) {
    if (clearLookedByCam) lookedByCam_ = false;
    interaction_exit();
    return;
  }
  std::vector<Ref<MouseInteraction>> members = group_;
  // All look flags are cleared before the first interaction_exit() runs, so no member still counts
  // as looked at while the others are being switched off.
  if (clearLookedByCam)
    for (const Ref<MouseInteraction>& ref : members)
      if (MouseInteraction* m = ref.get()) m->lookedByCam_ = false;
  for (const Ref<MouseInteraction>& ref : members) {
    MouseInteraction* m = ref.get();
    if (!m) continue;
    m->otherGroupedObj_ = false;
    m->interaction_exit();
  }
}

void MouseInteraction::lookedByCam_enter() {
  // The message repeats while the camera looks on. Without the lookedByCam_ test each one would
  // set t_ back to 0 and the blend would never get going.
  if (!useCenterScreen || lookedByCam_) return;
  enter(true);  // refused for distance: the next frame's message tries again
}

void MouseInteraction::lookedByCam_exit() {
  if (!useCenterScreen || !lookedByCam_) return;
  leave(true);
}

void MouseInteraction::onMouseEnter() {
  if (pointerMode()) enter(false);
}

void MouseInteraction::onMouseExit() {
  if (pointerMode()) leave(false);
}

void MouseInteraction::onMouseDown() {
  // A press while highlighted belongs to update(), which ends the highlight.
  if (!tapMode() || over_) return;
  // Only a tap that highlighted arms the un-highlight: an armed flag left from a refused tap would end the
  // next highlight in the frame it starts.
  if (enter(false)) invoke("clickDelay", 0.1f);
}

// --- every frame ---

void MouseInteraction::update() {
  // clickDelayed_ becomes true 0.1 s after the highlighting tap, which keeps that same press from
  // ending what it has just begun.
  if (tapMode() && clickDelayed_ && over_ && engine().input().getMouseButtonDown()) {
    leave(false);
    if (!groupedInteraction) {
      clickDelayed_ = false;
    } else {
      // The highlight may have been armed on any member, so the flag is cleared on all of them;
      // one left set would cut short that member's next highlight.
      for (const Ref<MouseInteraction>& ref : group_)
        if (MouseInteraction* m = ref.get()) m->clickDelayed_ = false;
    }
  }
  blendColours();
}

void MouseInteraction::blendColours() {
  // Once the factor reaches 1 the materials are no longer written, until the next enter or exit
  // sets it back to 0.
  if (t_ >= 1) return;
  const bool emission = emissionIntensity > 0;
  const Color emissionOn{emissionIntensity, emissionIntensity, emissionIntensity, 1};
  for (size_t i = 0; i < allMaterials_.size(); ++i) {
    Material* m = allMaterials_[i].get();
    if (!m) continue;
    const Color& colourTarget = over_ ? interactionColor : baseColor_[firstIndex_[i]];
    // Starts from the current colour rather than a stored one, so the steps compound. At speed 4
    // and 0.02 s frames the factor runs 0, 0.08, 0.16 up to 0.96, and hardly anything of the old
    // colour remains by then.
    m->setColor(lerp(m->color(), colourTarget, t_));
    if (emission) m->setColor("_EmissionColor", lerp(m->getColor("_EmissionColor"), over_ ? emissionOn : kEmissionOff, t_));
  }
  t_ += interactionSpeed * engine().time().deltaTime;
}

// --- tooltip ---

void MouseInteraction::resizeText(float cameraDistance) {
  // One point is lost for every 3 units of distance. From size 20, a distance of 9 gives 17, and
  // 7.5 gives 17.5, which rounds to 18. It starts from tooltipSize each time, so the shrinking
  // does not add up over frames.
  int size = roundHalfEven(static_cast<float>(tooltipSize) - cameraDistance / 3.0f);
  tooltipStyle_.fontSize = size;
  tooltipStyleShadow_.fontSize = size;
}

void MouseInteraction::drawTooltip(Vec2 p) {
  // Drawn first so that the text covers it. The shadow offset is subtracted: the default (-2, -2)
  // puts the shadow 2 to the right and 2 down.
  Gui::label(Rect(p.x - tooltipShadowPosition.x, p.y - tooltipShadowPosition.y, 100, 20), currentText_, tooltipStyleShadow_);
  Gui::label(Rect(p.x, p.y, 100, 20), currentText_, tooltipStyle_);
}

void MouseInteraction::onGUI() {
  if (otherGroupedObj_ || !showTooltip || !over_) return;
  const float w = static_cast<float>(engine().screen().width);
  const float h = static_cast<float>(engine().screen().height);
  const Vec2 offset = tooltipPosition;

  if (fixedToTheObject) {
    Camera& camera = mainCamera(engine());
    positionToScreen_ = camera.worldToScreenPoint(transform().position());
    cameraDistance_ = glm::distance(camera.transform().position(), transform().position());
    if (textResized) resizeText(cameraDistance_);
    // The offset's height shrinks with distance; at the camera itself it would be infinite.
    if (!(cameraDistance_ > 0)) return;
    const Vec3& s = positionToScreen_;
    // An offset height of 30 stays 30 at distance 10, becomes 15 at 20 and 60 at 5.
    const float lift = offset.y / (cameraDistance_ / 10.0f);
    // The panel is placed from the screen centre with y upwards, hence the half sizes taken off;
    // the label below counts y from the top, hence h - s.y.
    if (tooltipUIPanel) tooltipUIPanel->transform().setLocalPosition({s.x + offset.x - w * 0.5f, s.y - h * 0.5f + lift, s.z});
    drawTooltip({s.x + offset.x, h - s.y + lift});
    return;
  }

  // over_ can also be set without the camera's look, by a direct interaction_enter message, and
  // then no label appears in this mode.
  if (useCenterScreen && !lookedByCam_) return;
  if (textResized) {
    cameraDistance_ = glm::distance(mainCamera(engine()).transform().position(), transform().position());
    resizeText(cameraDistance_);
  }
  if (useCenterScreen) {
    if (tooltipUIPanel) tooltipUIPanel->transform().setLocalPosition({offset.x, offset.y, 0});
    drawTooltip({w * 0.5f + offset.x, h * 0.5f + offset.y});
    return;
  }
  Vec2 mouse = engine().input().mousePosition();
  Vec2 p{mouse.x, h - mouse.y};  // immediate-mode coordinates: origin at the top left
  // Turns the label's coordinates back into centred ones with y upwards. With h = 1080 and the
  // mouse at y = 800, p.y is 280, and an offset of 30 gives 30 - 280 + 540 = 290.
  if (tooltipUIPanel) tooltipUIPanel->transform().setLocalPosition({p.x + offset.x - w * 0.5f, offset.y - p.y + h * 0.5f, 0});
  drawTooltip(p + offset);
}

}  // namespace somnia
