/*
 * Plays the splash sequence while the next scene loads behind it. VantraScreenUI starts that load
 * with its activation held back, then a routine activates the screens one after another. Each
 * screen carries a Vantra: being enabled starts its entry, and Hide starts its exit. After the
 * last screen, or on Skip, the Black image is faded in if there is one, and releaseSwitch lets the
 * loaded scene in. VTLoadingEffect animates its indicator independently, steered only by its
 * Loading flag.
 */
#include "scene_flow/splash_screens.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/components/audio_source_component.h"
#include "platform/core/field_dump.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/ui/gui.h"
#include "progress/settings_keys.h"

namespace somnia {

namespace {

const char* const kMainMenu = "02_Beach_MainMenu";

// A value `t` of the way from `a` to `b`, with `t` clamped to 0..1.
float towards(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Owned by the one-shot object's own audio source, so it outlives the screen that made the sound.
Routine destroyAfter(ObjectRef object, float seconds) {
  // The reference is held by value across the wait and tested afterwards, since the object may
  // have gone in the meantime.
  co_await wait(seconds);
  if (object) object->destroy();
}

}  // namespace

// --- VTS ---

Ref<Vantra> VTS::Splash() const {
  if (!SplashUI) return nullptr;
  return SplashUI->getComponent<Vantra>();
}

namespace {

void readScreen(const SceneNode& n, VTS& v, FieldContext& ctx) {
  if (!n.isMap())
    throw FieldError("expected a splash screen {SplashUI, m_time, WaitForNext}, got " + nodeKindName(n), n);
  // Filled separately and assigned only at the end, so an error in any key leaves `v` as it was.
  // Keys that are not given keep the defaults of VTS.
  VTS out;
  for (size_t i = 0; i < n.size(); ++i) {
    const SceneNode& value = n.items()[i];
    const std::string key = scalarOf(n.keys()[i], "a key name");
    if (key == "SplashUI") readField(value, out.SplashUI, ctx);
    else if (key == "m_time") out.m_time = floatOf(value);
    else if (key == "WaitForNext") out.WaitForNext = floatOf(value);
    else throw FieldError("unknown key \"" + key + "\" (expected SplashUI, m_time, WaitForNext)", n.keys()[i]);
  }
  v = out;
}

void dumpScreen(const VTS& v, DumpValue& out) {
  out.json = {{"SplashUI", dumpField(v.SplashUI)}, {"m_time", dumpField(v.m_time)}, {"WaitForNext", dumpField(v.WaitForNext)}};
}

}  // namespace

const FieldKind& FieldKindOf<VTS>::get() {
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const StructKind<VTS> kind("splash screen", readScreen, dumpScreen);
  return kind;
}

// --- VTLoadingEffect ---

void VTLoadingEffect::describe(TypeBuilder<VTLoadingEffect>& t) {
  t.field("m_Type", &VTLoadingEffect::m_Type)
      .field("m_Alpha", &VTLoadingEffect::m_Alpha)
      .field("m_Speed", &VTLoadingEffect::m_Speed)
      .field("Loading", &VTLoadingEffect::Loading)
      .field("LoadingTex", &VTLoadingEffect::LoadingTex)
      .field("m_Size", &VTLoadingEffect::m_Size);
}

void VTLoadingEffect::awake() {
  if (m_Type == 0) mImage = gameObject().getComponent<Image>();
  if (m_Type != 0 && m_Type != 1)
    engine().log().warning("VTLoadingEffect on \"" + gameObject().path() + "\": m_Type is 0 (on-screen image) or 1 "
                           "(immediate-mode drawing), not " + std::to_string(m_Type) + "; nothing is shown",
                           &gameObject());
}

// m_Alpha takes precedence over the image's own colour. Without it mImage must be set, which awake
// does only for m_Type 0 on an object that has an Image.
float VTLoadingEffect::alpha() const { return m_Alpha ? m_Alpha->alpha : mImage->color.a; }

void VTLoadingEffect::setAlpha(float a) {
  if (m_Alpha) {
    m_Alpha->alpha = a;
  } else {
    Color c = mImage->color;
    c.a = a;
    mImage->color = c;
  }
}

void VTLoadingEffect::update() {
  const float dt = engine().time().deltaTime;
  if (m_Type == 1) {
    // Only the angle is advanced here; onGUI does the drawing for this type.
    if (Loading) RotAxis += m_Speed * dt;
    return;
  }
  if (m_Type != 0) return;
  if (Loading) {
    transform().rotate({0, 0, m_Speed * dt});
    // Each frame covers a share of the remaining distance: with dt 0.1 the share is 0.2, so alpha
    // goes 0, 0.2, 0.36 and slows as it nears 1. The clamp in towards prevents overshoot on long
    // frames.
    if (float a = alpha(); a < 1) setAlpha(towards(a, 1, 2 * dt));
  } else if (float a = alpha(); a > 0) {
    setAlpha(towards(a, 0, 2 * dt));
  }
}

void VTLoadingEffect::onGUI() {
  if (m_Type != 1 || !Loading) return;
  const float height = static_cast<float>(engine().screen().height);
  // Drawn before the rotation is set, so the text stays upright and only the texture turns.
  Gui::label(Rect(m_Size + 20, height - 25, 200, 30), "Loading...");
  GuiMatrixScope keep;
  // The pivot is the centre of the texture's rectangle: with m_Size 40 and height 600 the
  // rectangle starts at (10, 560) and the pivot is (30, 580). The remainder keeps the growing
  // angle within one turn, so 725 becomes 5.
  Gui::rotateAroundPivot(std::fmod(RotAxis, 360.0f), Vec2(10 + m_Size / 2, height - m_Size / 2));
  Gui::drawTexture(Rect(10, height - m_Size, m_Size, m_Size), LoadingTex);
}

// --- Vantra ---

void Vantra::describe(TypeBuilder<Vantra>& t) {
  t.field("DelayStart", &Vantra::DelayStart)
      .enumField("m_Type", &Vantra::m_Type, {{"Animation", SplashType::Animation}, {"Movie", SplashType::Movie}})
      .field("Movie", &Vantra::Movie)
      .field("CanvasAlpha", &Vantra::CanvasAlpha)
      .field("m_animation", &Vantra::m_animation)
      .field("ShowAnimation", &Vantra::ShowAnimation)
      .field("HideAnimation", &Vantra::HideAnimation)
      .field("ShowAnimSpeed", &Vantra::ShowAnimSpeed)
      .field("HideAnimSpeed", &Vantra::HideAnimSpeed)
      .field("ShowSound", &Vantra::ShowSound)
      .field("HideSound", &Vantra::HideSound)
      .field("ShowSoundDelay", &Vantra::ShowSoundDelay)
      .field("HideSoundDelay", &Vantra::HideSoundDelay)
      .field("m_volume", &Vantra::m_volume)
      .field("m_pitch", &Vantra::m_pitch)
      .field("SoundAnimation", &Vantra::SoundAnimation)
      .message("Hide", &Vantra::Hide)
      .message("PlaySound", &Vantra::PlaySound);
}

// Runs on each activation, which is how VantraScreenUI starts a screen's entry without calling it
// directly.
void Vantra::onEnable() { startRoutine(show(), "Show"); }

Routine Vantra::show() {
  // This delay runs inside the screen's m_time, which the sequence starts counting at activation;
  // it does not lengthen the screen's turn.
  if (DelayStart > 0) co_await wait(DelayStart);
  if (m_Type == SplashType::Movie) {
    engine().log().warning("IOS and Android doesn't support movie texture!", &gameObject());
    co_return;
  }
  if (ShowSound) playOneShot(ShowSound, ShowSoundDelay);
  if (m_animation) {
    m_animation->state(ShowAnimation).setSpeed(ShowAnimSpeed);
    m_animation->play(ShowAnimation);
  }
}

void Vantra::Hide() {
  if (m_Type == SplashType::Movie) startRoutine(fadeOut(), "FadeOut");
  else startRoutine(hide(), "Hide");
}

// Alpha falls by the frame delta, so a fully opaque canvas takes about one second. The object
// itself stays active.
Routine Vantra::fadeOut() {
  while (CanvasAlpha->alpha > 0) {
    CanvasAlpha->alpha -= engine().time().deltaTime;
    co_await nextFrame();
  }
}

Routine Vantra::hide() {
  if (HideSound) playOneShot(HideSound, HideSoundDelay);
  // Without an animation the exit consists of the sound alone, and the object is not deactivated.
  if (!m_animation) co_return;
  AnimationState& clip = m_animation->state(HideAnimation);
  clip.setSpeed(HideAnimSpeed);
  m_animation->play(HideAnimation);
  // The clip's own length: a faster clip ends early and its last pose holds until then.
  const float length = clip.length();
  co_await wait(length);
  gameObject().setActive(false);
}

void Vantra::PlaySound(const MessageArg& index) {
  std::optional<int> i = index.integer();
  if (!i) {
    engine().log().warning("Vantra.PlaySound on \"" + gameObject().path() + "\" needs a whole-number index, got " +
                               index.describe(),
                           &gameObject());
    return;
  }
  // The negative test comes first because the cast would turn -1 into a huge size. With three
  // clips, 0 to 2 play and other whole numbers are ignored without a warning.
  if (*i < 0 || static_cast<size_t>(*i) >= SoundAnimation.size()) return;
  playOneShot(SoundAnimation[static_cast<size_t>(*i)], 0);
}

// The sound is placed at the main camera, else at the first camera found, else at the origin. It
// gets an object of its own, so the deactivation at the end of hide() does not cut it off.
void Vantra::playOneShot(const Asset<AudioClipAsset>& clip, float delay) {
  Vec3 at{0, 0, 0};
  Camera* camera = Camera::main(engine());
  if (!camera) {
    auto cameras = Camera::allCameras(engine());
    if (!cameras.empty()) camera = cameras.front();
  }
  if (camera) at = camera->transform().position();

  GameObject& carrier = gameObject().scene().createObject("One shot audio");
  carrier.transform().setPosition(at);
  auto& source = carrier.addComponent<AudioSourceComponent>();
  source.clip = clip;
  source.volume = m_volume;
  source.pitch = m_pitch;
  if (delay <= 0) source.play();
  else source.playDelayed(delay);
  // Counted from now, so a delayed sound is cut short by its delay.
  const float length = static_cast<float>(clip ? clip->length() : 0.0);
  // The routine belongs to the new source, not to this screen, so cleanup does not depend on the
  // screen staying active. With no clip or an empty one the carrier is destroyed at once.
  if (length > 0) source.startRoutine(destroyAfter(carrier, length), "DestroyAfterClip");
  else carrier.destroy();
}

// --- VantraScreenUI ---

void VantraScreenUI::describe(TypeBuilder<VantraScreenUI>& t) {
  t.field("NextLevel", &VantraScreenUI::NextLevel)
      .field("m_SplashScreens", &VantraScreenUI::m_SplashScreens)
      .field("SkipWhenLoadLevel", &VantraScreenUI::SkipWhenLoadLevel)
      .field("HideLoadingWhenLoad", &VantraScreenUI::HideLoadingWhenLoad)
      .field("TimeForSkip", &VantraScreenUI::TimeForSkip)
      .field("SkipFadeSpeed", &VantraScreenUI::SkipFadeSpeed)
      .field("SkipUI", &VantraScreenUI::SkipUI)
      .field("Black", &VantraScreenUI::Black)
      .field("ProgreesSlider", &VantraScreenUI::ProgreesSlider)
      .field("Loading", &VantraScreenUI::Loading)
      .message("Skip", &VantraScreenUI::Skip)
      .message("CountSkip", &VantraScreenUI::CountSkip);
}

void VantraScreenUI::start() {
  const bool tutorialDone = engine().settings().getInt(keys::tutorial) == 1;
  async = engine().loadSceneAsync(tutorialDone ? kMainMenu : NextLevel);
  // Normally false, which holds the loaded scene back; already true if releaseSwitch ran before
  // the load existed.
  async->allowSceneActivation = releaseWanted_;

  // The skip control has two triggers: this countdown, or, when SkipWhenLoadLevel is set, the
  // loading bar in update.
  if (!SkipWhenLoadLevel) invokeRepeating("CountSkip", 1, 1);
  // Hidden before the sequence starts, because the sequence activates the first screen and its
  // entry depends on a fresh activation.
  for (const VTS& entry : m_SplashScreens)
    if (entry.SplashUI) entry.SplashUI->setActive(false);  // a missing one stops the sequence when it is due
  startRoutine(screenSequence(), "Sequence");
  if (SkipUI && SkipUI->activeSelf()) SkipUI->setActive(false);
}

// With m_time 3 and WaitForNext 1, a screen is told to hide after 3 seconds and the next one
// appears after 4, so WaitForNext is the room left for the exit. A movie screen is hidden after a
// zero wait. `current` stops at the last index, and an empty list ends the routine without the
// final fade.
Routine VantraScreenUI::screenSequence() {
  if (m_SplashScreens.empty()) co_return;
  while (true) {
    m_SplashScreens[current].SplashUI->setActive(true);
    Ref<Vantra> screen = m_SplashScreens[current].Splash();
    if (screen->m_Type == Vantra::SplashType::Movie) co_await wait(0);
    else co_await wait(m_SplashScreens[current].m_time);
    screen->Hide();
    co_await wait(m_SplashScreens[current].WaitForNext);
    if (current < static_cast<int>(m_SplashScreens.size()) - 1) {
      ++current;
    } else {
      startRoutine(finalFade(), "FinalFade");
      co_return;
    }
  }
}

void VantraScreenUI::update() {
  if (!ProgreesSlider) return;
  const float progress = async ? async->progress() : 0.0f;
  Slider& slider = *ProgreesSlider;
  // With the bar at 0, progress 0.9 and a delta of 0.1, the target is 1 and the step 0.2, so the
  // bar moves to 0.2.
  slider.setValue(towards(slider.value, progress + 0.1f, 2 * engine().time().deltaTime));
  // Aiming past the progress lets the bar pass 0.98 while a held load waits at 0.9.
  if (!(async && async->isDone()) && slider.value < 0.98f) return;
  // Latches the completion so that the steps below run once, while the bar above keeps moving.
  if (isDone) return;
  isDone = true;
  if (SkipWhenLoadLevel && SkipUI) SkipUI->setActive(true);
  if (HideLoadingWhenLoad) Loading->Loading = false;
}

// Called repeatedly from start's schedule: a TimeForSkip of 3 drops to 2, 1 and 0, and the third
// call ends the repetition and shows SkipUI.
void VantraScreenUI::CountSkip() {
  TimeForSkip -= 1;
  if (TimeForSkip > 0) return;
  cancelInvoke("CountSkip");
  if (SkipUI) SkipUI->setActive(true);
}

void VantraScreenUI::Skip() { startRoutine(finalFade(), "FinalFade"); }

Routine VantraScreenUI::finalFade() {
  if (!Black) {
    // Without the image there is nothing to fade; the game still goes on to the loaded scene.
    if (!warnedNoBlack_)
      engine().log().error("VantraScreenUI on \"" + gameObject().path() +
                               "\" has no Black image to fade; the loaded scene is let in without the fade",
                           &gameObject());
    warnedNoBlack_ = true;
    releaseSwitch();
    co_return;
  }
  // The fade works on its own copy of the colour and writes it back each frame, starting from the
  // image's present alpha.
  Color c = Black->color;
  while (true) {
    // Tested before the step, so the scene is released only after an opaque colour has been set
    // and a frame has passed. At SkipFadeSpeed 0.5 a transparent image takes about two seconds;
    // one already opaque releases at once.
    if (c.a >= 1) {
      releaseSwitch();
      co_return;
    }
    c.a += engine().time().deltaTime * SkipFadeSpeed;
    Black->color = c;
    co_await nextFrame();
  }
}

// The wish is remembered as well as applied, so a release that comes before start has created the
// load still takes effect there. Calling it again changes nothing.
void VantraScreenUI::releaseSwitch() {
  releaseWanted_ = true;
  if (async) async->allowSceneActivation = true;
}

}  // namespace somnia
