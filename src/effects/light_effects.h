#pragma once
// Lights that flicker, pulse, blend, blink and sway; the per-pixel light budget; a spinning fan.
#include "platform/core/registry.h"
#include "platform/render/light.h"

namespace somnia {

// Colours compare equal when their squared distance as four-component vectors is below 1e-10.
bool sameColor(const Color& a, const Color& b);
// Component-wise, alpha included.
Color scaled(const Color& c, float factor);

// Modulates the colour, intensity or range of its own light, or of a list of lights elsewhere, by a wave
// or by noise. It checks its set-up, reports what is missing, and picks up again once the scene repairs it.
class LightFlickerPulse : public Component {
 public:
  enum class UseType { Color = 0, Intensity = 1, Range = 2, Off = 3 };
  enum class WaveFunction { Noise = 0, Sin = 1, Tri = 2, Sqr = 3, Saw = 4, SawInv = 5 };

  bool checkAssigned = false;      // re-run the set-up check every frame, not only until it succeeds
  bool displayScriptErrors = true;
  UseType useType = UseType::Color;
  WaveFunction waveFunction = WaveFunction::Noise;
  bool noiseUpdatePF = true;       // noise: a new value every frame
  bool noiseSmoothFade = false;    // noise: glide towards each new value
  float noiseSmoothSpeed = 4;      // per second
  float timescaleMin = 0.1f;       // paused while the time scale is not above this
  float coreBase = 0.8f;
  float amplitude = 0.4f;
  float phase = 0;                 // seconds, kept within [0, 1]
  float frequency = 0.5f;          // waves: cycles per second; paced noise: seconds between values
  bool useOutsideLight = false;
  List<Ref<Light>> outsideLight;
  // The recorded colour, intensity and range of each outside light, by index.
  List<Color> mainOutColor;
  List<float> mainOutValueI;
  List<float> mainOutValueR;

  // The wave's value y in [-1, 1] for the wave position x in [0, 1) (noise excluded).
  static float waveAt(WaveFunction wave, float x);
  float factor() const { return z_; }
  bool running() const { return assigned_ && !(useOutsideLight ? error2_ : error1_); }

  void update() override;
  static void describe(TypeBuilder<LightFlickerPulse>& t);

 private:
  void CheckAssigned();
  bool OutsideLight();
  void CalWaveFunc();
  // Writes the driven property from the recorded values when `wave`; puts the others back where they differ.
  void drive(Light& light, const Color& color, float intensity, float range, bool wave);

  Ref<Light> light_;
  Color baseColor_;
  float baseIntensity_ = 0, baseRange_ = 0;
  bool error1_ = false, error2_ = false, assigned_ = false;
  float x_ = 0, y_ = 0, z_ = 0;
  float noiseTimer_ = 0;
  bool noiseGo_ = false;
};

// A light that moves between the colour it starts with and `distortColor`.
class TwoColourLight : public Component {
 public:
  Color distortColor = Color::white();
  float blinkFrequency = 1;
  void start() override;
  template <class T>
  static void describe(TypeBuilder<T>& t) {
    t.field("distortColor", &T::distortColor).field("blinkFrequency", &T::blinkFrequency);
  }

 protected:
  Light& light();
  Ref<Light> light_;
  Color base_;
};

// Fades its light's colour back and forth between its starting colour and `distortColor`, at
// `blinkFrequency` blend units per second.
class lerpedLight : public TwoColourLight {
 public:
  void update() override;

 private:
  float blend_ = 0;
  float direction_ = 1;
};

// Blinks its light between its starting colour and `distortColor` at random intervals of half to all of
// `blinkFrequency` seconds.
class distortedLight : public TwoColourLight {
 public:
  void update() override;

 private:
  float timer_ = 0;
};

// A wavering light: intensity, position and range along slow sines with a little noise, and a colour that
// swings towards `TiltColor` and back.
class LightTilt : public Component {
 public:
  float Tempo = 1;
  bool EnableIntensity = true;
  float RandomIntensity = 0.1f;
  float Fluctuation = 0.2f;
  bool EnableMovement = false;
  float MovFluct = 0.01f;
  float PositionRandom = 0.1f;
  float RangeFluct = 0.1f;
  bool EnableColorChange = false;
  Color TiltColor = Color::white();
  void start() override;
  void update() override;
  static void describe(TypeBuilder<LightTilt>& t);

 private:
  Ref<Light> light_;
  float startIntensity_ = 0, startRange_ = 0;
  Vec3 startPosition_{0, 0, 0};
  Color startColor_;
  float angle_ = 0;
};

// Sets the number of lights drawn per pixel when the scene starts (pixel_light0: none, pixel_light1: one).
class PixelLightBudget : public Component {
 public:
  struct Row {
    const char* type;
    int pixelLights;
  };
  static const Row kRows[2];
  explicit PixelLightBudget(const Row& row) : row_(row) {}
  void start() override;
  static void describe(TypeBuilder<PixelLightBudget>&) {}

 private:
  const Row& row_;
};

// Spins its object about its own axes at `rotationSpeed` degrees per second.
class fanRotate : public Component {
 public:
  Vec3 rotationSpeed{0, 0, 0};
  void update() override { transform().rotate(rotationSpeed * engine().time().deltaTime); }
  static void describe(TypeBuilder<fanRotate>& t) { t.field("rotationSpeed", &fanRotate::rotationSpeed); }
};

}  // namespace somnia
