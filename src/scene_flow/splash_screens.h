#pragma once
// The splash sequence: VantraScreenUI loads the first scene in the background with its switch held, shows
// the screens (Vantra) one after another with a progress bar, a loading indicator (VTLoadingEffect) and a
// skip control, then fades a black image in and lets the loaded scene take over.
#include <memory>
#include <string>

#include "platform/animation/components/animation_component.h"
#include "platform/audio/components/audio_clip_asset.h"
#include "platform/core/registry.h"
#include "platform/render/texture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace somnia {

class Vantra;

// One screen of the sequence, written in scene files as {SplashUI: {ref: id}, m_time: 2, WaitForNext: 1}.
struct VTS {
  ObjectRef SplashUI;
  float m_time = 2;       // seconds from showing the screen to hiding it
  float WaitForNext = 1;  // seconds after hiding it before the next

  // The screen's Vantra; reads as missing when the object or its Vantra is.
  Ref<Vantra> Splash() const;
};

template <>
struct FieldKindOf<VTS> {
  static const FieldKind& get();
};

// The spinning loading indicator: an on-screen image turned in place (mode 0), or a picture and a label
// drawn in the immediate-mode pass (mode 1).
class VTLoadingEffect : public Component {
 public:
  int m_Type = 0;  // 0: on-screen image; 1: immediate-mode drawing
  Ref<CanvasGroup> m_Alpha;  // faded in and out; without it the image's own colour alpha is
  float m_Speed = 500;       // degrees per second
  bool Loading = false;
  Asset<Texture2D> LoadingTex;
  float m_Size = 50;  // pixels, mode 1

  float angle() const { return RotAxis; }

  void awake() override;
  void update() override;
  void onGUI() override;
  static void describe(TypeBuilder<VTLoadingEffect>& t);

 private:
  float alpha() const;
  void setAlpha(float a);
  Ref<Image> mImage;
  float RotAxis = 0;
};

// One splash screen: show effects when its object becomes active, hide effects when the sequencer asks.
class Vantra : public Component {
 public:
  enum class SplashType { Animation, Movie };

  float DelayStart = 0.5f;
  SplashType m_Type = SplashType::Animation;
  Ref<RawImage> Movie;
  Ref<CanvasGroup> CanvasAlpha;
  Ref<Animation> m_animation;
  std::string ShowAnimation = "Show";
  std::string HideAnimation = "Hide";
  float ShowAnimSpeed = 1;
  float HideAnimSpeed = 1;
  Asset<AudioClipAsset> ShowSound;
  Asset<AudioClipAsset> HideSound;
  float ShowSoundDelay = 0;
  float HideSoundDelay = 0;
  float m_volume = 0;
  float m_pitch = 1;
  List<Asset<AudioClipAsset>> SoundAnimation;

  void Hide();
  // From the screen's clip events: plays SoundAnimation[index]; any other index plays nothing.
  void PlaySound(const MessageArg& index);

  void onEnable() override;
  static void describe(TypeBuilder<Vantra>& t);

 private:
  Routine show();
  Routine hide();
  Routine fadeOut();
  // A new object "One shot audio" at the camera, playing the clip, destroyed after the clip's length.
  void playOneShot(const Asset<AudioClipAsset>& clip, float delay);
};

// The splash sequencer, one per splash scene.
class VantraScreenUI : public Component {
 public:
  std::string NextLevel = "tutorial";
  List<VTS> m_SplashScreens;
  bool SkipWhenLoadLevel = true;
  bool HideLoadingWhenLoad = true;
  float TimeForSkip = 2;
  float SkipFadeSpeed = 1;
  ObjectRef SkipUI;
  Ref<Image> Black;
  Ref<Slider> ProgreesSlider;
  Ref<VTLoadingEffect> Loading;

  // Starts the final fade; the skip control calls it by name.
  void Skip();
  void CountSkip();

  // For tests and state: the screen on display, the background load, whether loading-complete ran.
  int currentScreen() const { return current; }
  const std::shared_ptr<AsyncLoad>& load() const { return async; }
  bool loadingComplete() const { return isDone; }

  void start() override;
  void update() override;
  static void describe(TypeBuilder<VantraScreenUI>& t);

 private:
  Routine screenSequence();
  Routine finalFade();
  void releaseSwitch();

  int current = 0;
  std::shared_ptr<AsyncLoad> async;
  bool isDone = false;
  bool releaseWanted_ = false;  // a fade finished before the load was asked for
  bool warnedNoBlack_ = false;
};

}  // namespace somnia
