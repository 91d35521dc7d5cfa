/*
 * Binds the UI component types to their registered names and supplies the callback that gives an
 * engine its UI modules. Component names are registered straight away, while the modules are
 * created only when that callback runs with an engine.
 */
#include "platform/ui/ui_components.h"

#include "platform/core/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_system.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/ui/pointer_messages.h"
#include "platform/ui/raycasters.h"
#include "platform/ui/ui_module.h"

namespace somnia {

void registerGuiPresses();  // ui_module.cpp

void registerUiComponents(ComponentRegistry& registry) {
  registry.add<EventTrigger>("EventTrigger");
  registry.add<EventSystem>("EventSystem");
  registry.add<StandaloneInputModule>("StandaloneInputModule");
  registry.add<UIRect>("UIRect");
  registry.add<Canvas>("Canvas");
  registry.add<Image>("Image");
  registry.add<RawImage>("RawImage");
  registry.add<Text>("Text");
  registry.add<CanvasGroup>("CanvasGroup");
  registry.add<GraphicRaycaster>("GraphicRaycaster");
  registry.add<PhysicsRaycaster>("PhysicsRaycaster");
  registry.add<Button>("Button");
  registry.add<Slider>("Slider");
  // The handler looks up the UiModule at the time of a press, so it can be installed before any
  // engine has one.
  registerGuiPresses();
  // Pointer messages run first, then the event system: both in the step after input.
  registry.addModule("ui", [](Engine& e) {
    e.addModule(std::make_unique<PointerMessagesModule>(e));
    e.addModule(std::make_unique<UiModule>(e));
  });
}

}  // namespace somnia
