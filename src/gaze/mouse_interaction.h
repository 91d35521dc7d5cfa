#pragma once
// A prop that reacts to being looked at, pointed at or tapped: its materials blend towards a highlight
// colour (and emission), a tooltip is drawn on screen with an optional panel, and a legacy clip plays.
//
// Three modes: look mode (useCenterScreen) follows the camera's "lookedByCam_enter"/"lookedByCam_exit"
// messages; pointer mode (neither flag) follows the pointer entering and leaving the collider; tap mode
// (useTouchClick) highlights on a press on the object and ends on the next press anywhere 0.1 s later.
// Grouped props light up together with every prop below an ancestor.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/components/clip_assets.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/gui.h"
#include "platform/ui/mouse_handler.h"

namespace somnia {

class Animation;
class Renderer;

enum class TooltipAlignment { Center = 0, Left = 1, Right = 2 };

class MouseInteraction : public Component, public IMouseHandler {
 public:
  // Highlight.
  Color interactionColor{0.38f, 0.97f, 0.44f, 1};
  float interactionSpeed = 4;   // growth of the blend factor per second
  float emissionIntensity = 0;  // > 0: "_EmissionColor" blends towards grey of this level, and back to black
  // Modes.
  bool useCenterScreen = false;
  bool useTouchClick = false;
  Asset<Texture2D> mouseCursor;  // pointer mode: the cursor while the pointer rests on the object
  // Grouping.
  bool groupedInteraction = false;
  int numberOfAscent = 1;       // levels up to the group's root
  int interactionDistance = 1000;  // highlighting needs the main camera strictly nearer than this
  // Clip.
  Asset<AnimationClipAsset> interactionAnim;
  bool animationLoop = true;
  bool animationReset = false;
  // Tooltip.
  bool showTooltip = true;
  ObjectRef tooltipUIPanel;
  bool fixedToTheObject = false;
  Vec2 tooltipPosition{-50, 30};
  std::string tooltipText;
  Color tooltipColor{0.9f, 0.9f, 0.9f, 1};
  int tooltipSize = 20;
  bool textResized = false;
  Asset<Font> tooltipFont;
  TooltipAlignment tooltipAlignment = TooltipAlignment::Center;
  Color tooltipShadowColor{0.1f, 0.1f, 0.1f, 1};
  Vec2 tooltipShadowPosition{-2, -2};

  // Highlight and un-highlight this component alone.
  void interaction_enter();
  void interaction_exit();
  // The camera's look-at messages (look mode).
  void lookedByCam_enter();
  void lookedByCam_exit();
  // Run by name after a delay.
  void clickDelay() { clickDelayed_ = true; }
  void tooltipDelayOn();
  void tooltipDelayOff();

  bool highlighted() const { return over_; }
  bool lookedByCam() const { return lookedByCam_; }
  bool otherGroupedObj() const { return otherGroupedObj_; }
  bool clickDelayed() const { return clickDelayed_; }
  float blend() const { return t_; }
  const std::string& currentText() const { return currentText_; }
  const GuiStyle& tooltipStyle() const { return tooltipStyle_; }
  const GuiStyle& tooltipShadowStyle() const { return tooltipStyleShadow_; }
  const std::vector<Ref<MouseInteraction>>& group() const { return group_; }

  void start() override;
  void update() override;
  void onGUI() override;
  void onMouseEnter() override;
  void onMouseExit() override;
  void onMouseDown() override;

  static void describe(TypeBuilder<MouseInteraction>& t);

 private:
  bool pointerMode() const { return !useCenterScreen && !useTouchClick; }
  bool tapMode() const { return useTouchClick && !useCenterScreen; }
  // Entering and leaving as every mode does it: the distance test, then this component or its group.
  bool enter(bool setLookedByCam);
  void leave(bool clearLookedByCam);
  void blendColours();
  void resizeText(float cameraDistance);
  void drawTooltip(Vec2 position);

  Ref<Renderer> render_;
  std::vector<std::shared_ptr<Material>> allMaterials_;  // held, so a swapped slot cannot leave them dangling
  std::vector<Color> baseColor_;
  std::vector<size_t> firstIndex_;  // per material: its first position in allMaterials_
  std::vector<Ref<MouseInteraction>> group_;
  Ref<Animation> animationComponent_;
  float t_ = 0;
  bool over_ = false;
  bool otherGroupedObj_ = false;
  bool clickDelayed_ = false;
  bool lookedByCam_ = false;
  std::string currentText_;
  GuiStyle tooltipStyle_;
  GuiStyle tooltipStyleShadow_;
  Vec3 positionToScreen_{0, 0, 0};
  float cameraDistance_ = 0;
};

}  // namespace somnia
