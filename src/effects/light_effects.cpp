/*
 * Animates lights from the frame update: wave or noise flicker, two-colour blinking, and a swaying
 * tilt, plus a component that sets the pixel light count once. The animated components record the
 * light's original values first and compute each change from those, so the effects do not add up
 * over time. In the flicker, update gathers the base values through CheckAssigned, CalWaveFunc
 * turns time into a factor, and drive writes it to the light.
 */
#include "effects/light_effects.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_module.h"

namespace somnia {

bool sameColor(const Color& a, const Color& b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  // Compares the squared distance over all four channels, so colours closer than 0.00001 count as
  // equal and no square root is needed.
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

Color scaled(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }

namespace {

Light& ownLight(Component& c, Ref<Light>& cached) {
  // The lookup is repeated for as long as the cached reference is empty.
  if (!cached) cached = c.gameObject().getComponent<Light>();
  return *cached;  // a missing light is the engine's failure to report
}

}  // namespace

// --- LightFlickerPulse ---

void LightFlickerPulse::describe(TypeBuilder<LightFlickerPulse>& t) {
  using L = LightFlickerPulse;
  t.field("checkAssigned", &L::checkAssigned)
      .field("displayScriptErrors", &L::displayScriptErrors)
      .enumField("useType", &L::useType,
                 {{"Color", UseType::Color}, {"Intensity", UseType::Intensity}, {"Range", UseType::Range}, {"Off", UseType::Off}})
      .enumField("waveFunction", &L::waveFunction,
                 {{"Noise", WaveFunction::Noise}, {"Sin", WaveFunction::Sin}, {"Tri", WaveFunction::Tri},
                  {"Sqr", WaveFunction::Sqr}, {"Saw", WaveFunction::Saw}, {"SawInv", WaveFunction::SawInv}})
      .field("noiseUpdatePF", &L::noiseUpdatePF)
      .field("noiseSmoothFade", &L::noiseSmoothFade)
      .field("noiseSmoothSpeed", &L::noiseSmoothSpeed)
      .field("timescaleMin", &L::timescaleMin)
      .field("coreBase", &L::coreBase)
      .field("amplitude", &L::amplitude)
      .field("phase", &L::phase)
      .field("frequency", &L::frequency)
      .field("useOutsideLight", &L::useOutsideLight)
      .field("outsideLight", &L::outsideLight)
      .field("mainOutColor", &L::mainOutColor)
      .field("mainOutValueI", &L::mainOutValueI)
      .field("mainOutValueR", &L::mainOutValueR);
}

// Expects x in 0..1, one cycle. Sin, Tri and Sqr swing between -1 and 1 (Tri gives -1, 0, 1 at 0,
// 0.25, 0.5), but the two saws stay within 0..1. Noise gives 0 here because CalWaveFunc draws it
// itself.
float LightFlickerPulse::waveAt(WaveFunction wave, float x) {
  switch (wave) {
    case WaveFunction::Sin: return std::sin(2 * 3.1415927f * x);
    case WaveFunction::Tri: return x < 0.5f ? 4 * x - 1 : 3 - 4 * x;
    case WaveFunction::Sqr: return x < 0.5f ? 1.0f : -1.0f;
    case WaveFunction::Saw: return x;
    case WaveFunction::SawInv: return 1 - x;
    case WaveFunction::Noise: break;
  }
  return 0;
}

void LightFlickerPulse::update() {
  const Time& time = engine().time();
  phase = std::clamp(phase, 0.0f, 1.0f);
  if (waveFunction == WaveFunction::Noise && !noiseUpdatePF) {
    // For noise, `frequency` is the wait in seconds between new values, not cycles per second.
    // noiseGo_ is true for a single frame, and CalWaveFunc draws a value only then.
    if (noiseTimer_ > frequency) {
      noiseTimer_ = 0;
      noiseGo_ = true;
    } else {
      noiseTimer_ += time.deltaTime;
      noiseGo_ = false;
    }
  }
  if (!light_ && !useOutsideLight) light_ = gameObject().getComponent<Light>();
  // Without checkAssigned the base values are gathered once; until that succeeds, it is tried
  // every frame.
  if (checkAssigned || !assigned_) CheckAssigned();

  if (running() && useType != UseType::Off && engine().timeScale() > timescaleMin) {
    CalWaveFunc();
    if (!useOutsideLight) {
      drive(*light_, baseColor_, baseIntensity_, baseRange_, true);
    } else {
      for (size_t i = 0; i < outsideLight.size(); ++i)
        drive(*outsideLight[i], mainOutColor[i], mainOutValueI[i], mainOutValueR[i], true);
    }
  }
  // Runs even when the wave is paused or Off, so the properties that useType does not select
  // return to their base values. The selected one keeps its last value.
  if (!useOutsideLight && !error1_) drive(*light_, baseColor_, baseIntensity_, baseRange_, false);
}

void LightFlickerPulse::drive(Light& light, const Color& color, float intensity, float range, bool wave) {
  if (wave && useType == UseType::Color) light.color = scaled(color, z_);
  if (wave && useType == UseType::Intensity) light.intensity = z_ * intensity;
  if (wave && useType == UseType::Range) light.range = z_ * range;
  // Properties not being driven are put back to base, and written only if they differ.
  if (useType != UseType::Color && !sameColor(light.color, color)) light.color = color;
  if (useType != UseType::Intensity && light.intensity != intensity) light.intensity = intensity;
  if (useType != UseType::Range && light.range != range) light.range = range;
}

void LightFlickerPulse::CalWaveFunc() {
  const Time& time = engine().time();
  // The phase is added before the multiplication, so it shifts by seconds, not by cycles. Time
  // 1.5, phase 0.1 and frequency 2 give 3.2, and x_ becomes 0.2.
  double t = (time.time + phase) * frequency;
  x_ = static_cast<float>(t - std::floor(t));
  if (waveFunction == WaveFunction::Noise) {
    // Between draws y_ keeps its old value, which gives noise its steps. A random value in 0..1
    // maps to 1..-1.
    if (noiseGo_ || noiseUpdatePF) y_ = 1 - 2 * engine().random().value();
  } else {
    y_ = waveAt(waveFunction, x_);
  }
  // With amplitude 0.5 and coreBase 1, a wave of -1..1 gives factors from 0.5 to 1.5.
  float target = y_ * amplitude + coreBase;
  // Moves z_ part of the way to the target: a deltaTime of 0.02 at speed 10 covers a fifth of the
  // gap. The clamp stops a long frame from overshooting.
  if (waveFunction == WaveFunction::Noise && noiseSmoothFade)
    z_ = z_ + (target - z_) * std::clamp(time.deltaTime * noiseSmoothSpeed, 0.0f, 1.0f);
  else
    z_ = target;
}

void LightFlickerPulse::CheckAssigned() {
  const std::string& name = gameObject().name();
  Light* own = gameObject().getComponent<Light>();
  // error1_ makes this message appear once; it is cleared when a light turns up again.
  if (!own && displayScriptErrors && !error1_ && !useOutsideLight) {
    engine().log().error("ERROR MISSING COMPONENT: The gameObject '" + name +
                             "' does not have a Light component attached to it. If you wish to use a Light from another "
                             "gameObject, please select the boolean variable 'Use Outside Light' for this feature.",
                         &gameObject());
    error1_ = true;
  } else if (!useOutsideLight && (!error1_ || own)) {
    Light& light = *light_;
    baseColor_ = light.color;
    baseIntensity_ = light.intensity;
    baseRange_ = light.range;
    if (error1_) {
      engine().log().info("FIXED MISSING COMPONENT: The missing Light component on the gameObject '" + name +
                              "' has been successfully re-established!",
                          &gameObject());
      error1_ = false;
    }
    assigned_ = true;
  }
  if (useOutsideLight) {
    // The three lists are filled by appending, so they must be emptied first to keep their indices
    // in line with outsideLight.
    if (!mainOutColor.empty()) {
      mainOutColor.clear();
      mainOutValueI.clear();
      mainOutValueR.clear();
    }
    // error2_ still set after a full pass means that an earlier pass found a gap which is now
    // filled.
    if (OutsideLight() && error2_) {
      error2_ = false;
      engine().log().info("FIXED EMPTY VARIABLE:  The gameObject '" + name +
                              "' has re-established an index with missing Light component!",
                          &gameObject());
    }
    if (!error2_) assigned_ = true;
  }
}

bool LightFlickerPulse::OutsideLight() {
  for (size_t i = 0; i < outsideLight.size(); ++i) {
    if (!outsideLight[i] && displayScriptErrors && !error2_) {
      error2_ = true;
      engine().log().error(
          "ERROR EMPTY VARIABLE: The gameObject '" + gameObject().name() +
              "' does not have a Light component attached to the variable 'Outside Light' index number [ " +
              std::to_string(i) +
              " ], to fix this either, assign a gameObject with a Light component in this space or, lower the size "
              "amount to fit your assigned lights. If you do not wish to use this feature, un-tick the boolean "
              "variable 'Use Outside Light.'",
          &gameObject());
      return false;
    }
    // The gap has already been logged, so later passes stop here silently. The lists are then only
    // partly filled, and assigned_ is not set by this pass.
    if (!outsideLight[i] && error2_) return false;
    Light& light = *outsideLight[i];
    mainOutColor.push_back(light.color);
    mainOutValueI.push_back(light.intensity);
    mainOutValueR.push_back(light.range);
  }
  return true;
}

// --- lerpedLight, distortedLight ---

Light& TwoColourLight::light() { return ownLight(*this, light_); }

// The base colour has to be read before the first update changes the light.
void TwoColourLight::start() { base_ = light().color; }

void lerpedLight::update() {
  Light& light = this->light();
  // blinkFrequency is the blend change per second: at 2, a frame of 0.02 seconds moves it by 0.04.
  blend_ += direction_ * blinkFrequency * engine().time().deltaTime;
  light.color = lerp(base_, distortColor, blend_);
  // The direction turns on the colour reached, not on blend_. If both colours are the same, the
  // second test wins.
  if (sameColor(light.color, distortColor)) direction_ = -1;
  if (sameColor(light.color, base_)) direction_ = 1;
}

void distortedLight::update() {
  Light& light = this->light();
  timer_ += engine().time().deltaTime;
  if (timer_ >= blinkFrequency) {
    // The timer restarts at up to half of blinkFrequency, here a time in seconds, so with 1 the
    // next swap comes after 0.5 to 1 second.
    timer_ = engine().random().range(0.0f, blinkFrequency) * 0.5f;
    light.color = sameColor(light.color, distortColor) ? base_ : distortColor;
  }
}

// --- LightTilt ---

void LightTilt::describe(TypeBuilder<LightTilt>& t) {
  t.field("Tempo", &LightTilt::Tempo)
      .field("EnableIntensity", &LightTilt::EnableIntensity)
      .field("RandomIntensity", &LightTilt::RandomIntensity)
      .field("Fluctuation", &LightTilt::Fluctuation)
      .field("EnableMovement", &LightTilt::EnableMovement)
      .field("MovFluct", &LightTilt::MovFluct)
      .field("PositionRandom", &LightTilt::PositionRandom)
      .field("RangeFluct", &LightTilt::RangeFluct)
      .field("EnableColorChange", &LightTilt::EnableColorChange)
      .field("TiltColor", &LightTilt::TiltColor);
}

// Everything in update is an offset from these values, so they must be read before it runs.
void LightTilt::start() {
  Light& light = ownLight(*this, light_);
  startIntensity_ = light.intensity;
  startPosition_ = light.transform().position();
  startColor_ = light.color;
  startRange_ = light.range;
}

void LightTilt::update() {
  Light& light = ownLight(*this, light_);
  Random& rnd = engine().random();
  angle_ += engine().time().deltaTime * Tempo;
  float wave = std::sin(angle_);
  if (EnableIntensity) light.intensity = startIntensity_ + wave * Fluctuation + rnd.range(0.0f, RandomIntensity);
  if (EnableMovement) {
    // As wave stays in -1..1, its cosine lies between 0.54 and 1, so before the random part x only
    // moves to one side for a positive MovFluct. The y and z offsets swing both ways, up to 0.84
    // times MovFluct.
    float dx = std::cos(wave) * MovFluct + rnd.range(-PositionRandom, PositionRandom);
    float dy = std::sin(std::cos(angle_)) * MovFluct + rnd.range(-PositionRandom, PositionRandom);
    float dz = std::sin(wave) * MovFluct + rnd.range(-PositionRandom, PositionRandom);
    light.transform().setPosition(startPosition_ + Vec3(dx, dy, dz));
    light.range = startRange_ + wave * RangeFluct;
  }
  // Tempo is a divisor below, so zero must not get through.
  if (EnableColorChange && Tempo > 0) {
    // Folds time into a back-and-forth ramp of 2 * Tempo seconds. With Tempo 2, time 5 folds to 1
    // and time 7 to 3, then 4 - 3 = 1, so both give a blend of 0.5. A higher Tempo thus slows the
    // colour while it speeds up the wave.
    double folded = std::fmod(engine().time().time, 2.0 * Tempo);
    float p = static_cast<float>(folded <= Tempo ? folded : 2.0 * Tempo - folded);
    light.color = lerp(startColor_, TiltColor, p / Tempo);
  }
}

// --- per-pixel light budget ---

const PixelLightBudget::Row PixelLightBudget::kRows[2] = {{"pixel_light0", 0}, {"pixel_light1", 1}};

void PixelLightBudget::start() {
  // Without a render module nothing happens. The setting belongs to the module's quality settings,
  // not to this object, so a budget that starts later replaces it.
  if (auto* render = engine().module<RenderModule>()) render->quality().setPixelLightCount(row_.pixelLights);
}

}  // namespace somnia
