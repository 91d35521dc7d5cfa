#pragma once
// The visual-filter and gameplay-mode options: the menu components that record a choice in the settings
// store, and the components through which a scene applies it when it starts.
#include <string>

#include "platform/core/registry.h"

namespace somnia {

// The camera filter types that the filter option switches, found on the eye cameras by type name.
inline constexpr const char* kHorrorFilterType = "HorrorFilter";
inline constexpr const char* kComicsFilterType = "ComicsFilter";

// The filter menu's target: each choice writes both filter keys, then saves once.
class ActiveFilter : public Component {
 public:
  void activeHorror() { choose(1, 0); }
  void activeComics() { choose(0, 1); }
  void disableFilter() { choose(0, 0); }
  static void describe(TypeBuilder<ActiveFilter>& t) {
    t.message("activeHorror", &ActiveFilter::activeHorror)
        .message("activeComics", &ActiveFilter::activeComics)
        .message("disableFilter", &ActiveFilter::disableFilter);
  }

 private:
  void choose(int horror, int comics);
};

// Shared by the two camera components: switching the stored filters on both eye cameras.
class FilterCameras : public Component {
 public:
  ObjectRef CameraLeft;
  ObjectRef CameraRight;

 protected:
  // Enables (or disables) the filter on both cameras when its key reads `when`. A camera without that filter
  // raises the engine's failure, which ends the rest of the callback.
  void apply(const char* key, const char* filterType, int when, bool enable);
  void enableStored();
};

// At start: enables the stored filters on both cameras; never disables one.
class ActiveFilterCamera : public FilterCameras {
 public:
  void start() override { enableStored(); }
  static void describe(TypeBuilder<ActiveFilterCamera>& t) {
    t.field("CameraLeft", &ActiveFilterCamera::CameraLeft).field("CameraRight", &ActiveFilterCamera::CameraRight);
  }
};

// At start as ActiveFilterCamera; then every frame holds each filter in its stored state (1 on, 0 off; other
// values leave it alone). Reads the store and finds the filters afresh each frame, so changes show at once.
class ActiveFilterCameraScene : public FilterCameras {
 public:
  void start() override { enableStored(); }
  void update() override;
  static void describe(TypeBuilder<ActiveFilterCameraScene>& t) {
    t.field("CameraLeft", &ActiveFilterCameraScene::CameraLeft).field("CameraRight", &ActiveFilterCameraScene::CameraRight);
  }
};

// At start: for the stored gameplay mode 1 or 2, finds the named component on that mode's object and sends
// the named message to the object, requiring a receiver.
class GameplayPrefs : public Component {
 public:
  ObjectRef Gameplay1;
  std::string Gameplay1ComponentName = "ACTIVE_ACTION_VELK";
  std::string Gameplay1FunctionName = "active_action";
  ObjectRef Gameplay2;
  std::string Gameplay2ComponentName = "ACTIVE_ACTION_VELK";
  std::string Gameplay2FunctionName = "active_action";

  void start() override;
  static void describe(TypeBuilder<GameplayPrefs>& t) {
    t.field("Gameplay1", &GameplayPrefs::Gameplay1)
        .field("Gameplay1ComponentName", &GameplayPrefs::Gameplay1ComponentName)
        .field("Gameplay1FunctionName", &GameplayPrefs::Gameplay1FunctionName)
        .field("Gameplay2", &GameplayPrefs::Gameplay2)
        .field("Gameplay2ComponentName", &GameplayPrefs::Gameplay2ComponentName)
        .field("Gameplay2FunctionName", &GameplayPrefs::Gameplay2FunctionName);
  }

 private:
  void startMode(const ObjectRef& target, const std::string& componentName, const std::string& functionName);
};

// ActiveGameplay1 and ActiveGameplay2: at start, record their gameplay mode and save.
class ActiveGameplay : public Component {
 public:
  explicit ActiveGameplay(int mode) : mode_(mode) {}
  void start() override;
  int mode() const { return mode_; }
  static void describe(TypeBuilder<ActiveGameplay>&) {}

 private:
  int mode_;
};

// The option components and the gameplay-mode family.
void registerOptionComponents(ComponentRegistry& registry);

}  // namespace somnia
